#pragma once

#include <string>

// Text transformations of the script loader: which file stands in for a script, how a
// module's text is wrapped into its own function scope, and how error reports name it.
namespace ModuleSource {

// The enciphered sibling of a script path: the path cut before its last "." with ".jsc"
// appended, or the whole path with ".jsc" appended when it has no "." past its first
// character.
std::string companionName(const std::string& path);

// Turns every one-argument-style call `requireModule(x)` into
// `requireModule(x, currentScriptDir)`, so a module resolves names against its own
// folder. The argument may hold nested parentheses and string literals; a call whose
// name is preceded by a letter or digit is left alone, as is one without a closing
// parenthesis.
std::string rewriteRequireModuleCalls(const std::string& source);

// The text evaluated for a module: its source inside a function scope that receives the
// module's folder as `currentScriptDir`. The folder is written as an escaped string
// literal, so no character of a path can end the literal or inject code. The wrapper adds
// no line break before the source, so line numbers in error reports stay those of the file.
std::string wrapModule(const std::string& source, const std::string& directory);

// The name under which errors of a module are reported: the part after the application
// bundle (".app/") when the path lies inside one, else the full path.
std::string reportName(const std::string& fullPath);

// `text` as the body of a single-quoted script string literal.
std::string escapeForSingleQuotedLiteral(const std::string& text);

}  // namespace ModuleSource
