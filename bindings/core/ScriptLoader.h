#pragma once

#include <string>

#include "scripting/jswrapper/Value.h"

// The script loader: finds a script's text (preferring its enciphered ".jsc" companion),
// runs script files, and loads modules for `requireModule` with one cached exports value
// per full path.

// Replaces the key that enciphered scripts are deciphered with.
void jsb_set_script_decrypt_key(const std::string& key);

// Fills the engine's file-operation delegate on first use and (re)installs it.
void jsb_init_file_operation_delegate();

// Runs a script file through the engine; its completion value goes to `rval` when given.
bool jsb_run_script_file(const std::string& path, se::Value* rval = nullptr);

// Loads a module by path relative to `currentScriptDir` (or the search paths) and hands
// back its exports. A failed run is reported and not cached, so a later require retries.
bool doModuleRequire(const std::string& path, se::Value* ret, const std::string& currentScriptDir);

// Forgets every cached module's exports, so the next require runs each module again.
void jsb_clear_module_cache();
