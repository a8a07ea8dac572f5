#include "base/kmoduleutils.h"

#include "base/klogtags.h"
#include "plax/plaxdirs.h"
#include "qlolite/kpluginmanager.h"
#include "qlolite/kxloggerlite.h"
#include "win/winapi.h"

#include <QDir>

#include <vector>

namespace {

// Reads the module's file name into size units; the text when its length is 1 to size - 1.
QString readModuleFileName(HMODULE module, DWORD size)
{
    std::vector<WCHAR> buffer(size, 0);
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    // A length equal to size means the name was cut off, so it is refused: with size 260, a length
    // of 259 passes and 260 does not.
    if (length >= 1 && length <= size - 1)
        return QString::fromUtf16(buffer.data(), static_cast<int>(length));
    return QString();
}

} // namespace

QString GetModulePath(const QString& moduleName)
{
    const std::u16string wideName = moduleName.toStdU16String();
    if (HMODULE module = GetModuleHandleW(wideName.c_str())) {
        QString path = readModuleFileName(module, 260);
        // A 300-unit path fails the first read and fits the larger second buffer.
        if (path.isEmpty() && GetLastError() == ERROR_INSUFFICIENT_BUFFER)
            path = readModuleFileName(module, 1040);
        if (!path.isEmpty())
            return path;
        KxLoggerLite::writeInfo(
            pivra::logtag::modulePath, QStringLiteral("GetModulePath failed moduleName: %1").arg(moduleName));
    }
    // Reached when the module isn't loaded or its name couldn't be read. The file may not exist;
    // resolveLibraryEntry checks that itself.
    return QDir(kpluginconfig::getPluginPath(moduleName, QString())).absoluteFilePath(plax::getLibFileName(moduleName));
}

QString moduleFileVersion(const void* addressInModule)
{
    QString result = QStringLiteral("0.0.0.0");
    HMODULE module = nullptr;
    // Looks the module up by address and leaves its reference count alone, so no release is needed
    // on any return path.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(addressInModule), &module)) {
        return result;
    }
    WCHAR fileName[260] = {};
    if (GetModuleFileNameW(module, fileName, 260) == 0 || fileName[0] == 0)
        return result;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
    if (size == 0)
        return result;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(fileName, handle, size, data.data()))
        return result;
    LPVOID block = nullptr;
    UINT length = 0;
    const WCHAR root[] = { u'\\', 0 };
    if (!VerQueryValueW(data.data(), root, &block, &length) || !block || length == 0)
        return result;
    // info points into data, so the vector must outlive the formatting below.
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(info->dwFileVersionMS))
        .arg(LOWORD(info->dwFileVersionMS))
        .arg(HIWORD(info->dwFileVersionLS))
        .arg(LOWORD(info->dwFileVersionLS));
}

QString pivraModuleVersion()
{
    // The function's own address identifies whichever module this code is linked into, without
    // needing its name.
    return moduleFileVersion(reinterpret_cast<const void*>(&pivraModuleVersion));
}
