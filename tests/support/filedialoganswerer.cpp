/*
 * Polls every 10 ms for a visible modal file dialog and answers it. The try count spans the polls
 * spent on one dialog, so that it is recorded once and closed when it keeps refusing the file.
 */
#include "support/filedialoganswerer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

namespace pivratest {

FileDialogAnswerer::FileDialogAnswerer(QObject* parent)
    : QObject(parent)
{
    connect(&m_poll, &QTimer::timeout, this, &FileDialogAnswerer::answer);
    m_poll.start(10);
}

void FileDialogAnswerer::answer()
{
    // Guarded, because the hook or accept() below may delete the dialog.
    QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    if (m_tries++ == 0) {
        dialogs << dialog->windowTitle() + QLatin1Char('|') + dialog->nameFilters().join(QLatin1Char(';'));
        folders << QDir(dialog->directory()).absolutePath();
        // Called through a copy, so the hook may replace whileOpen while it runs.
        const std::function<void()> hook = whileOpen;
        if (hook)
            hook();
        if (!dialog)
            return;
    }
    if (chosenFile.isEmpty() || m_tries > maxTries) {
        m_tries = 0;
        dialog->reject();
        return;
    }
    // Typed, as a user would: a selection in the view races with the folder's loading.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(chosenFile);
    else
        dialog->selectFile(chosenFile);
    static_cast<QDialog*>(dialog.data())->accept();
    // A dialog still open keeps its count, and the next poll tries again.
    if (!dialog || !dialog->isVisible())
        m_tries = 0;
}

} // namespace pivratest
