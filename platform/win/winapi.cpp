#include "win/winapi.h"

#include "control/wincontrol.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

QString fromWide(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

struct LoadedModule {
    HMODULE handle = nullptr;
    QString path;
};

int collectModule(dl_phdr_info* info, size_t, void* data)
{
    auto* list = static_cast<QList<LoadedModule>*>(data);
    const QString path = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
    list->append({ reinterpret_cast<HMODULE>(info->dlpi_addr), path });
    return 0;
}

QList<LoadedModule> loadedModules()
{
    QList<LoadedModule> list;
    dl_iterate_phdr(collectModule, &list);
    return list;
}

QString baseNameOf(const QString& name)
{
    QString n = QFileInfo(name).fileName();
    if (!n.contains(QLatin1Char('.')))
        n = QStringLiteral("lib%1.so").arg(n);
    return n;
}

// The stamp the build writes into each versioned module: a marker and "a.b.c.d".
QByteArray versionMarker()
{
    return QByteArray("PIVRA_FILE") + QByteArray("_VERSION:");
}

bool readStampedVersion(const QString& path, DWORD& ms, DWORD& ls)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QByteArray marker = versionMarker();
    int at = bytes.indexOf(marker);
    while (at >= 0) {
        const int start = at + marker.size();
        const int end = bytes.indexOf('\0', start);
        const QString text = QString::fromLatin1(bytes.mid(start, end < 0 ? 32 : end - start));
        static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$"));
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch()) {
            ms = (m.captured(1).toUInt() << 16) | (m.captured(2).toUInt() & 0xFFFF);
            ls = (m.captured(3).toUInt() << 16) | (m.captured(4).toUInt() & 0xFFFF);
            return true;
        }
        at = bytes.indexOf(marker, start);
    }
    return false;
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName) {
        SetLastError(ERROR_SUCCESS);
        return loadedModules().value(0).handle;
    }
    const QString wanted = baseNameOf(fromWide(moduleName));
    if (HMODULE fake = control::fakeModuleHandle(wanted)) {
        SetLastError(ERROR_SUCCESS);
        return fake;
    }
    for (const LoadedModule& m : loadedModules()) {
        // A module whose file is gone with its folder counts as unloaded, so a test root that was
        // removed leaves no module behind for the next one.
        if (!m.path.isEmpty() && QFileInfo(m.path).fileName() == wanted && QFileInfo::exists(m.path)) {
            SetLastError(ERROR_SUCCESS);
            return m.handle;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleNameOrAddress, HMODULE* module)
{
    if (!module)
        return 0;
    *module = nullptr;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        *module = GetModuleHandleW(moduleNameOrAddress);
        return *module ? 1 : 0;
    }
    Dl_info info {};
    if (!dladdr(reinterpret_cast<const void*>(moduleNameOrAddress), &info)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    for (const LoadedModule& m : loadedModules()) {
        if (m.path == path || (m.path.isEmpty() && reinterpret_cast<void*>(m.handle) == info.dli_fbase)) {
            *module = m.handle;
            break;
        }
    }
    if (!*module)
        *module = info.dli_fbase;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    QString path = control::fakeModulePath(module);
    if (path.isEmpty()) {
        const QList<LoadedModule> modules = loadedModules();
        for (int i = 0; i < modules.size(); ++i) {
            if (modules[i].handle == module || (!module && i == 0)) {
                path = modules[i].path;
                if (path.isEmpty()) {
                    char exe[4096] = {};
                    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
                    if (n > 0)
                        path = QString::fromLocal8Bit(exe, static_cast<int>(n));
                }
                break;
            }
        }
    }
    if (path.isEmpty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string wide = path.toStdU16String();
    if (wide.size() >= size) {
        std::memcpy(buffer, wide.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(WCHAR));
    buffer[wide.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    DWORD ms = 0;
    DWORD ls = 0;
    if (!readStampedVersion(fromWide(fileName), ms, ls)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(VS_FIXEDFILEINFO);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    DWORD ms = 0;
    DWORD ls = 0;
    if (!data || length < sizeof(VS_FIXEDFILEINFO) || !readStampedVersion(fromWide(fileName), ms, ls))
        return 0;
    VS_FIXEDFILEINFO info {};
    info.dwSignature = 0xFEEF04BD;
    info.dwFileVersionMS = ms;
    info.dwFileVersionLS = ls;
    info.dwProductVersionMS = ms;
    info.dwProductVersionLS = ls;
    std::memcpy(data, &info, sizeof(info));
    return 1;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !buffer || !length || fromWide(subBlock) != QLatin1String("\\"))
        return 0;
    *buffer = const_cast<LPVOID>(block);
    *length = sizeof(VS_FIXEDFILEINFO);
    return 1;
}
