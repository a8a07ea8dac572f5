#include "win/copydatasender.h"

#include <QCoreApplication>
#include <QTextStream>

// pivra_sendcopydata <class name> <window name> <type> <content>: sends one WM_COPYDATA from another
// process; prints the window's answer. Exit code 0 when the window answered.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        QTextStream(stderr) << "usage: pivra_sendcopydata <class name> <window name> <type> <content>\n";
        return 2;
    }
    bool ok = false;
    const quint64 type = QByteArray(argv[3]).toULongLong(&ok);
    if (!ok) {
        QTextStream(stderr) << "type must be a number\n";
        return 2;
    }
    std::intptr_t result = 0;
    if (!copydata::send(
            QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), type, QByteArray(argv[4]), &result)) {
        QTextStream(stderr) << "no window answered\n";
        return 1;
    }
    QTextStream(stdout) << result << "\n";
    return 0;
}
