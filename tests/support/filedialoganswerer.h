#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace pivratest {

// Answers every open-file dialog that comes up modal while it lives, as a user would: types the
// chosen file and accepts, or closes the dialog when no file is chosen.
class FileDialogAnswerer : public QObject {
    Q_OBJECT
public:
    explicit FileDialogAnswerer(QObject* parent = nullptr);

    QString chosenFile;
    // Runs while the dialog is open, before it is answered (it may delete whoever opened it).
    std::function<void()> whileOpen;
    // Each dialog seen, as "title|filter;filter" and its starting folder.
    QStringList dialogs;
    QStringList folders;
    // A dialog that does not take the file is closed after this many tries, so that a test fails
    // instead of hanging.
    int maxTries = 500;

private:
    void answer();

    QTimer m_poll;
    int m_tries = 0;
};

} // namespace pivratest
