#include "stubfontlicensedialog.h"

#include "control/coreliteconfigcontrol.h"

#include <QPointer>
#include <QTimer>

void StubFontLicenseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        // The script may take the dialog's parent, and so the dialog, away.
        const QPointer<StubFontLicenseDialog> self(this);
        const int code = control::runFontLicenseDialogScript();
        if (self)
            done(code);
    });
}
