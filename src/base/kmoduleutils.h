#pragma once

#include <QString>

// The full path of a module's file: the loaded module's, else the plug-in folder's library file.
QString GetModulePath(const QString& moduleName);

// The file version "a.b.c.d" of the module that holds addressInModule, or "0.0.0.0".
QString moduleFileVersion(const void* addressInModule);

// This library's own file version.
QString pivraModuleVersion();
