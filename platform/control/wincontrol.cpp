#include "control/wincontrol.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct FakeModule {
    QString fileName;
    QString path;
};

struct FakeModules {
    QMutex mutex;
    QList<FakeModule> list;
};

FakeModules& modules()
{
    static FakeModules m;
    return m;
}

// Fake handles are small odd numbers that no real mapping uses.
void* handleFor(int index)
{
    return reinterpret_cast<void*>(static_cast<quintptr>(0x10 + 2 * index + 1));
}

} // namespace

void registerFakeModule(const QString& fileName, const QString& path)
{
    QMutexLocker lock(&modules().mutex);
    modules().list.append({ fileName, path });
}

void clearFakeModules()
{
    QMutexLocker lock(&modules().mutex);
    modules().list.clear();
}

void* fakeModuleHandle(const QString& fileName)
{
    QMutexLocker lock(&modules().mutex);
    for (int i = 0; i < modules().list.size(); ++i) {
        if (modules().list[i].fileName == fileName)
            return handleFor(i);
    }
    return nullptr;
}

QString fakeModulePath(void* handle)
{
    QMutexLocker lock(&modules().mutex);
    for (int i = 0; i < modules().list.size(); ++i) {
        if (handleFor(i) == handle)
            return modules().list[i].path;
    }
    return QString();
}

} // namespace control
