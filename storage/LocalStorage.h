#pragma once

#include <string>

// The key/value store behind script's `localStorage`: one table of text keys and values
// in a SQLite database, reached through one process-wide connection. Failures are never
// returned as codes: each writes one line to standard output and the call yields nothing.
// Main thread only.
//
// Every write is committed (and synced) before its call returns, so a value whose
// `localStorageSetItem` returned survives the process being killed right after.

// Opens the store at `fullPath` (in memory when empty); nothing when already open. The
// store counts as open afterwards even when opening failed; its calls then only report.
void localStorageInit(const std::string& fullPath);
// Closes the store when open.
void localStorageFree();

// Replaces the key's value; the key moves to the end of the key order.
void localStorageSetItem(const std::string& key, const std::string& value);
// True with the value in *out when the key is stored; false (out unchanged) otherwise.
bool localStorageGetItem(const std::string& key, std::string* out);
void localStorageRemoveItem(const std::string& key);
void localStorageClear();
// The key at the zero-based index in the order of the last writes; out unchanged past the end.
void localStorageGetKey(int index, std::string* out);
void localStorageGetLength(int* out);
