#pragma once

#include <QString>

class IKPivraBase;
class IKPivraBatchDownload;
class IKPivraNetWork;
class IKPivraUserInfo;

// An entry of a sibling library: no arguments, returns the library-owned service object.
using EntryFunction = void* (*)();

// Resolves entryName of kpivrabase into *cache unless it is set already. A failed load is reported
// (telemetry "pivracore_load" and a log line) on every call until one succeeds; a missing entry is silent.
void loadPivraBaseEntry(const QString& entryName, EntryFunction* cache);

// The services of kpivrabase, or null. GUI thread only.
IKPivraBatchDownload* getPivraBatchDownload();
IKPivraNetWork* getPivraNetWork();
IKPivraUserInfo* getPivraUserInfo();
IKPivraBase* getPivraBase();

// The cache slot every resolver of "GetPivraNetWork" shares.
EntryFunction* pivraNetWorkEntrySlot();
