#pragma once

#include <QString>

// Fake modules for the portable Windows layer: a name that GetModuleHandleW finds with a chosen path.
namespace control {

void registerFakeModule(const QString& fileName, const QString& path);
void clearFakeModules();
void* fakeModuleHandle(const QString& fileName);
QString fakeModulePath(void* handle);

} // namespace control
