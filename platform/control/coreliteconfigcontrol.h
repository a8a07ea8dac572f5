#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// The combined module configuration and the font-licence dialog of the kpivracorelite stand-in.
namespace control {

// isFpcCombConfigReady(); true until set.
void setFpcCombConfigReady(bool ready);
bool fpcCombConfigReady();
// fpcCombConfig(groupId); an empty object for a group never set.
void setFpcCombConfig(int groupId, const QJsonObject& config);
QJsonObject fpcCombConfig(int groupId);
// Groups watchFpcCombConfig was asked for, in order.
QList<int> fpcWatchRequests();
void recordFpcWatchRequest(int groupId);
// Makes the module tell the watchers of groupId of a change: member(value, groupId) on each.
void notifyFpcCombConfigChange(int groupId, qint64 value);
void installFpcChangeNotifier(std::function<void(int, qint64)> notifier);

// createFontLicenseDialog: the resource types asked for, in order, and the parent given to each.
struct FontLicenseDialogCall {
    QString resType;
    QObject* parent = nullptr;
};
QList<FontLicenseDialogCall> fontLicenseDialogCalls();
void recordFontLicenseDialogCall(const FontLicenseDialogCall& call);
// With the dialog switched off, createFontLicenseDialog gives null.
void setFontLicenseDialogAvailable(bool available);
bool fontLicenseDialogAvailable();
// Runs while the dialog is shown (inside its exec()); its answer is the dialog's result code.
// Without one the dialog closes with 1.
void setFontLicenseDialogScript(std::function<int()> script);
int runFontLicenseDialogScript();

void clearCoreLiteConfig();

} // namespace control
