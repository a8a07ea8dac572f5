#pragma once

#include "veskara/kveskpage.h"

#include <QList>
#include <QMap>
#include <QString>

// A document page of the host (writer, spreadsheet or presentation). GUI thread only.
class KVeskVymPage : public KVeskPage {
    Q_OBJECT
public:
    explicit KVeskVymPage(WidgetType type = WriterDocument, QWidget* parent = nullptr);
    ~KVeskVymPage() override;

    // A message for the page's app-center component; the host gives it its meaning. This stand-in
    // records each message and tells it through appcenterMsgReceived.
    virtual void notifyAppcenterMsg(const QMap<QString, QString>& message);
    QList<QMap<QString, QString>> appcenterMessages() const;

signals:
    void appcenterMsgReceived(const QMap<QString, QString>& message);

private:
    QList<QMap<QString, QString>> m_appcenterMessages;
};
