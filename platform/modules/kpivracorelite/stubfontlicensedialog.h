#pragma once

#include <QDialog>

class QShowEvent;

// The font-licence dialog: once shown it runs the test's script and closes with its answer.
class StubFontLicenseDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;
};
