#include "tools/api-docs/ReferenceWriter.h"

#include <sstream>

#include "tools/api-docs/ApiDescriptions.h"
#include "tools/api-docs/DeclarationWriter.h"

namespace kite {
namespace apidocs {

using bindings::ApiCatalog;

namespace {

std::string meaningOf(const std::string& path) {
    const ApiDescriptions::Description* description = ApiDescriptions::find(path);
    return description != nullptr && description->meaning != nullptr ? description->meaning : "";
}

// The conversions of a form: "std::string, bool, float → int".
std::string conversionsOf(const ApiCatalog::Form& form) {
    if (form.anyArguments) return "reads the call itself";
    std::string text;
    for (size_t i = 0; i < form.arguments.size(); ++i) text += (i > 0 ? ", " : "") + form.arguments[i].conversion;
    if (text.empty()) text = "none";
    if (!form.result.conversion.empty()) text += " → " + form.result.conversion;
    return text;
}

std::string countsOf(const ApiCatalog::Form& form) {
    if (form.anyArguments) return "any";
    if (form.required == form.arguments.size()) return std::to_string(form.required);
    return std::to_string(form.required) + " to " + std::to_string(form.arguments.size());
}

// A table cell: a bar inside would end it.
std::string cell(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

void writeRow(std::ostringstream& out, const std::string& member, const std::string& counts,
              const std::string& conversions, const std::string& meaning) {
    out << "| `" << cell(member) << "` | " << cell(counts) << " | " << cell(conversions) << " | " << cell(meaning)
        << " |\n";
}

void writeMember(std::ostringstream& out, const ApiModel& model, const ApiClass& cls, const ApiCatalog::Member& member) {
    const std::string meaning = meaningOf(cls.path + "." + member.name);
    switch (member.kind) {
        case ApiCatalog::MemberKind::Method:
        case ApiCatalog::MemberKind::Static: {
            const std::string prefix = member.kind == ApiCatalog::MemberKind::Static ? "static " : "";
            const std::vector<std::string> forms = DeclarationWriter::methodForms(model, cls, member);
            // Described signatures stand for the count forms of a row that reads the call itself.
            const bool ownForms = forms.size() == member.forms.size();
            for (size_t i = 0; i < forms.size(); ++i) {
                const ApiCatalog::Form& form = member.forms[ownForms ? i : 0];
                writeRow(out, prefix + member.name + forms[i], countsOf(form), conversionsOf(form), meaning);
            }
            break;
        }
        case ApiCatalog::MemberKind::Property:
            writeRow(out, member.name + ": " + DeclarationWriter::propertyType(model, cls, member),
                     member.writable ? (member.readable ? "read, write" : "write") : "read", member.type.conversion,
                     meaning);
            break;
        case ApiCatalog::MemberKind::Constant:
            writeRow(out, member.name + " = " + std::to_string(member.value), "constant", "number", meaning);
            break;
        case ApiCatalog::MemberKind::ScriptCtor:
            for (const std::string& form : DeclarationWriter::constructorForms(model, cls)) {
                writeRow(out, "ctor" + form + ": void", "as the constructor", "script subclasses (`extend`)",
                         "Makes the native object of a script subclass's instance, from the constructor's arguments.");
            }
            break;
    }
}

// A member a hand-written registration put on the class, with its described signatures.
void writeHandWritten(std::ostringstream& out, const std::string& prefix, const std::string& classPath,
                      const std::string& name) {
    const std::string path = classPath + "." + name;
    const std::vector<std::string> forms = ApiDescriptions::signaturesOf(path);
    if (forms.empty()) writeRow(out, prefix + name, "-", "hand-written", meaningOf(path));
    for (const std::string& form : forms) {
        const std::string member = DeclarationWriter::isCallSignature(form) ? form : ": " + form;
        writeRow(out, prefix + name + member, "-", "hand-written", meaningOf(path));
    }
}

void writeClass(std::ostringstream& out, const ApiModel& model, const ApiClass& cls) {
    out << "\n### " << cls.path << "\n\n";
    const std::string meaning = meaningOf(cls.path);
    if (!meaning.empty()) out << meaning << "\n\n";
    if (cls.hidden) {
        out << "The base of `" << cls.firstChild << "` in the prototype chain, with no script name: no path from the "
            << "global object reaches its class (its constructor's name is \"" << cls.scriptName
            << "\"). Declared as a type only.\n\n";
    }
    if (!cls.parentPath.empty()) out << "Extends `" << cls.parentPath << "`.\n\n";
    out << "| member | arguments | conversions | meaning |\n|---|---|---|---|\n";
    const std::vector<std::string> constructors = ApiDescriptions::signaturesOf(cls.path + ".constructor");
    if (cls.hidden) {
        // No constructor to call: the classes that extend it make its objects.
    } else if (!constructors.empty()) {
        for (const std::string& form : constructors) {
            writeRow(out, "new " + cls.name + form, "-", cls.table == nullptr ? "hand-written" : "reads the call", "");
        }
    } else if (cls.table == nullptr) {
        writeRow(out, "new " + cls.name + "(...args)", "any", "hand-written", "");
    } else if (cls.table->constructorKind == ApiCatalog::ConstructorKind::None) {
        writeRow(out, "new " + cls.name, "-", "-", "Not made by script; the runtime hands its objects over.");
    } else {
        const std::vector<std::string> names = ApiDescriptions::argumentNamesOf(cls.path + ".constructor");
        for (const ApiCatalog::Form& form : cls.table->constructorForms) {
            writeRow(out, "new " + cls.name + DeclarationWriter::signatureOf(model, form, false, names), countsOf(form),
                     conversionsOf(form), "");
        }
    }
    std::vector<const ApiCatalog::ClassEntry*> tables = cls.addedRows;
    if (cls.table != nullptr) tables.insert(tables.begin(), cls.table);
    std::vector<std::string> described;
    for (const ApiCatalog::ClassEntry* table : tables) {
        for (const ApiCatalog::Member& member : table->members) {
            writeMember(out, model, cls, member);
            described.push_back(member.name);
        }
    }
    for (const ApiDescriptions::Field* field : ApiDescriptions::fieldsOf(cls.path)) {
        writeRow(out, std::string(field->name) + ": " + field->type, "read", "set by the runtime", field->meaning);
        described.push_back(field->name);
    }
    for (const ApiDescriptions::Event* event : ApiDescriptions::eventsOf(cls.path)) {
        writeRow(out, std::string(event->name) + ": " + event->handler, "event", "set by script", event->meaning);
        described.push_back(event->name);
    }
    auto isDescribed = [&described](const std::string& name) {
        for (const std::string& each : described) {
            if (each == name) return true;
        }
        return name == "constructor";
    };
    for (const SurfaceEntry& member : cls.surface->members) {
        if (!isDescribed(member.name)) writeHandWritten(out, "static ", cls.path, member.name);
    }
    for (const std::string& name : cls.surface->prototypeNames) {
        if (!isDescribed(name)) writeHandWritten(out, "", cls.path, name);
    }
}

void writeValues(std::ostringstream& out, const ApiNamespace& space) {
    if (space.values.empty()) return;
    out << "\n| name | kind | meaning |\n|---|---|---|\n";
    const std::string prefix = space.path.empty() ? "" : space.path + ".";
    for (const SurfaceEntry* value : space.values) {
        const ApiDescriptions::Description* description = ApiDescriptions::find(prefix + value->name);
        const std::string meaning = meaningOf(prefix + value->name);
        if (value->kind != "function") {
            out << "| `" << cell(value->name) << "` | " << value->kind << " | " << cell(meaning) << " |\n";
            continue;
        }
        std::istringstream overloads(description != nullptr && description->signature != nullptr
                                         ? description->signature
                                         : "(...args)");
        for (std::string signature; std::getline(overloads, signature);) {
            out << "| `" << cell(value->name + signature) << "` | function | " << cell(meaning) << " |\n";
        }
    }
}

void writeGameFacing(std::ostringstream& out, const std::string& path) {
    const std::vector<const ApiDescriptions::Shape*> shapes = ApiDescriptions::shapesOf(path);
    if (!shapes.empty()) {
        out << "\nWhat the runtime hands over:\n\n| shape | fields | meaning |\n|---|---|---|\n";
        for (const ApiDescriptions::Shape* shape : shapes) {
            out << "| `" << shape->name << "` | `" << cell(shape->body) << "` | " << cell(shape->meaning) << " |\n";
        }
    }
    const std::vector<const ApiDescriptions::Hook*> hooks = ApiDescriptions::hooksOf(path);
    if (!hooks.empty()) {
        out << "\nSet by the game, called or read by the runtime:\n\n| name | type | meaning |\n|---|---|---|\n";
        for (const ApiDescriptions::Hook* hook : hooks) {
            out << "| `" << hook->name << "` | `" << cell(hook->type) << "` | " << cell(hook->meaning) << " |\n";
        }
    }
}

void writeNamespace(std::ostringstream& out, const ApiModel& model, const ApiNamespace& space, int level) {
    out << "\n" << std::string(static_cast<size_t>(level), '#') << " " << space.path << "\n\n";
    const std::string meaning = meaningOf(space.path);
    if (!meaning.empty()) out << meaning << "\n";
    writeValues(out, space);
    writeGameFacing(out, space.path);
    for (const ApiClass& cls : space.classes) writeClass(out, model, cls);
    for (const ApiNamespace& child : space.children) writeNamespace(out, model, child, 2);
}

const char* kHeader =
    "<!-- Generated by kite-api-docs from the binding tables and the names a started engine\n"
    "     defines. Do not edit; regenerate (see README). -->\n";

}  // namespace

std::map<std::string, std::string> ReferenceWriter::write(const ApiModel& model) {
    std::map<std::string, std::string> pages;
    std::ostringstream index;
    index << kHeader << "\n# Script API\n\n"
          << "What the runtime defines for the game's scripts, generated from the binding tables that register it "
             "(every class, constructor, method with its argument counts and conversions, property and constant); "
             "`types/kite.d.ts` declares the same for TypeScript. The game itself sets what the runtime calls: "
             "`gameTick(milliseconds)` every frame ([the global object](globals.md)), and the touch and life-cycle "
             "callbacks of [jsb](jsb.md) (`onTouchStart`, `onResize`, `onPause`, ...). What the starter adapter "
             "adds (`setTimeout`, `localStorage`, `jsb.addEventListener`, ...) is declared beside it, in "
             "`games/sample/jsb-adapter/jsb-builtin.d.ts`.\n\n"
          << "- [The global object](globals.md)\n";
    std::ostringstream globals;
    globals << kHeader << "\n# The global object\n";
    writeValues(globals, model.global());
    writeGameFacing(globals, "");
    for (const ApiClass& cls : model.global().classes) writeClass(globals, model, cls);
    pages["globals.md"] = globals.str();
    for (const ApiNamespace& space : model.global().children) {
        std::ostringstream page;
        page << kHeader;
        writeNamespace(page, model, space, 1);
        pages[space.path + ".md"] = page.str();
        index << "- [" << space.path << "](" << space.path << ".md)";
        const std::string meaning = meaningOf(space.path);
        index << (meaning.empty() ? "" : ": " + meaning) << "\n";
    }
    pages["README.md"] = index.str();
    return pages;
}

}  // namespace apidocs
}  // namespace kite
