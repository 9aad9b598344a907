/*
 * Turns a failed native call into text on stderr. A reporter builds the wrapper's name from the
 * parts of the site, asks the source file's table which line to name for it, then prints in the
 * family's wording. The count reporters use the precondition form when the style has a
 * countPreconditionText and a formatted "[ERROR]" line when it has none. Names and count messages
 * are built in fixed stack buffers, so long ones are cut short.
 */
#include "bindings/core/WrapperSite.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kite {
namespace bindings {

namespace {

constexpr size_t kNameCapacity = 256;

void copyText(const char* text, size_t length, char* out, size_t capacity) {
    // Capacity must be at least 1, since capacity - 1 would wrap around at zero. A text of 200
    // characters put into 128 keeps 127 and the terminator.
    const size_t kept = length < capacity - 1 ? length : capacity - 1;
    memcpy(out, text, kept);
    out[kept] = '\0';
}

}  // namespace

void simpleClassName(const char* mangled, char* out, size_t capacity) {
    if (capacity == 0) return;
    const char* cursor = mangled;
    if (*cursor == 'N') ++cursor;
    const char* last = nullptr;
    size_t lastLength = 0;
    // For "N4kite8renderer7ProgramE" the loop steps over "kite", "renderer" and "Program", then
    // stops at the E with last on "Program" and lastLength 7.
    while (isdigit(static_cast<unsigned char>(*cursor))) {
        char* end = nullptr;
        const unsigned long length = strtoul(cursor, &end, 10);
        // strnlen looks no further than the terminator, so a number larger than the text left
        // cannot carry cursor past the end.
        if (strnlen(end, length) < length) break;  // not a length-prefixed component after all
        last = end;
        lastLength = length;
        cursor = end + length;
    }
    if (last == nullptr) {
        copyText(mangled, strlen(mangled), out, capacity);
        return;
    }
    copyText(last, lastLength, out, capacity);
}

void WrapperSite::name(char* out, size_t capacity) const {
    char cls[128];
    simpleClassName(nativeClass, cls, sizeof(cls));
    // An empty class drops its underscore as well; "js_gfx_", "Program", "" and "constructor" give
    // "js_gfx_Program_constructor".
    snprintf(out, capacity, "%s%s%s%s%s", prefix, cls, cls[0] != '\0' ? "_" : "", operationPrefix, operation);
}

int WrapperSite::lineOf(MessageKind kind, const char* text) const {
    char wrapper[kNameCapacity];
    name(wrapper, sizeof(wrapper));
    return source->lineOf(wrapper, kind, text, line);
}

void WrapperSite::reportPreconditionAt(int atLine, const char* text) const {
    char wrapper[kNameCapacity];
    name(wrapper, sizeof(wrapper));
    fprintf(stderr, "jsb: ERROR: File %s: Line: %d, Function: %s\n", source->path, atLine, wrapper);
    fflush(stderr);
    if (style->namedMessages) {
        fprintf(stderr, "%s : %s", wrapper, text);
    } else {
        fputs(text, stderr);
    }
    fflush(stderr);
}

void WrapperSite::reportPrecondition(const char* text) const {
    reportPreconditionAt(lineOf(MessageKind::Refusal, text), text);
}

void WrapperSite::reportRefusal(const char* text) const {
    char wrapper[kNameCapacity];
    name(wrapper, sizeof(wrapper));
    // Unlike reportPreconditionAt, this ignores namedMessages, so the text follows the header
    // unchanged in either style.
    fprintf(stderr, "jsb: ERROR: File %s: Line: %d, Function: %s\n%s", source->path,
            source->lineOf(wrapper, MessageKind::Refusal, text, line), wrapper, text);
    fflush(stderr);
}

void WrapperSite::reportInvalidNativeObject() const {
    reportPreconditionAt(lineOf(MessageKind::NativeThis), "Invalid Native Object");
}

void WrapperSite::reportBadArguments() const {
    // The line is looked up without the text, so badArgumentsText changes the wording but not the
    // line named.
    reportPreconditionAt(lineOf(MessageKind::Arguments),
                         badArgumentsText != nullptr ? badArgumentsText : "Error processing arguments");
}

void WrapperSite::reportCountLine(const char* message) const {
    fprintf(stderr, "[ERROR] (%s, %d): %s\n", source->path, lineOf(MessageKind::Count), message);
    fflush(stderr);
}

void WrapperSite::reportCountPrecondition() const {
    reportPreconditionAt(lineOf(MessageKind::Count), style->countPreconditionText);
}

void WrapperSite::reportWrongCount(size_t argc, size_t expected) const {
    if (style->countPreconditionText != nullptr) {
        reportCountPrecondition();
        return;
    }
    char message[kNameCapacity];
    // Both counts are passed as int, so countFormat must take two ints, argc before expected.
    snprintf(message, sizeof(message), style->countFormat, static_cast<int>(argc), static_cast<int>(expected));
    reportCountLine(message);
}

void WrapperSite::reportWrongOverloadCount(size_t argc) const {
    if (style->countPreconditionText != nullptr) {
        reportCountPrecondition();
        return;
    }
    char message[kNameCapacity];
    snprintf(message, sizeof(message), style->overloadCountFormat, static_cast<int>(argc));
    reportCountLine(message);
}

void WrapperSite::reportErrorLine(const char* text) const {
    fprintf(stderr, "[ERROR] (%s, %d): %s\n", source->path, lineOf(MessageKind::Refusal, text), text);
    fflush(stderr);
}

void WrapperSite::reportWrongCountExpecting(size_t argc, const char* expectation) const {
    if (style->countPreconditionText != nullptr) {
        reportCountPrecondition();
        return;
    }
    char message[kNameCapacity];
    snprintf(message, sizeof(message), style->overloadCountFormat, static_cast<int>(argc));
    char line[kNameCapacity * 2];
    // message holds at most 255 characters and the joining words take 16, which leaves 240 for the
    // expectation.
    snprintf(line, sizeof(line), "%s, was expecting %s", message, expectation);
    reportCountLine(line);
}

void WrapperSite::reportInvokeFailure() const {
    char wrapper[kNameCapacity];
    name(wrapper, sizeof(wrapper));
    const char* entry = entryName != nullptr ? entryName : wrapper;
    // The line is looked up under the entry's name, which may differ from the wrapper's, so
    // lineOf() cannot serve here.
    fprintf(stderr, "[ERROR] Failed to invoke %s, location: %s:%d\n", entry, source->path,
            source->lineOf(entry, MessageKind::Invoke, nullptr, line));
    fflush(stderr);
}

}  // namespace bindings
}  // namespace kite
