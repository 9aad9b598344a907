#include "tools/api-docs/DeclarationWriter.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "tools/api-docs/ApiDescriptions.h"
#include "tools/api-docs/NativeArgumentNames.h"

namespace kite {
namespace apidocs {

using bindings::ApiCatalog;

namespace {

std::string indentOf(int depth) { return std::string(static_cast<size_t>(depth) * 4, ' '); }

std::string valueType(const ApiModel& model, const SurfaceEntry& entry) {
    if (entry.kind == "number" || entry.kind == "string" || entry.kind == "boolean") return entry.kind;
    const std::string made = entry.kind == "object" ? model.classPathNamed(entry.className) : "";
    return made.empty() ? "any" : made;
}

// A property whose getter reads the call itself has no declared type of its own.
std::string tableType(const ApiModel& model, const ApiCatalog::Value& value) {
    const std::string type = model.typeOf(value);
    return type == "void" ? "any" : type;
}

std::string functionSignature(const std::string& path) {
    const ApiDescriptions::Description* description = ApiDescriptions::find(path);
    return description != nullptr && description->signature != nullptr ? description->signature
                                                                        : "(...args: any[]): any";
}

void writeComment(std::ostringstream& out, const std::string& path, int depth, const std::string& pad = "") {
    const ApiDescriptions::Description* description = ApiDescriptions::find(path);
    if (description != nullptr && description->meaning != nullptr) {
        out << (pad.empty() ? indentOf(depth) : pad) << "/** " << description->meaning << " */\n";
    }
}

void writeMember(std::ostringstream& out, const ApiModel& model, const ApiClass& cls, const ApiCatalog::Member& member,
                 int depth, std::set<std::string>& written) {
    const std::string pad = indentOf(depth);
    const std::string name = DeclarationWriter::memberName(member.name);
    // A type-only base has no constructor of its own to carry statics.
    if (cls.hidden && member.kind == ApiCatalog::MemberKind::Static) return;
    if (cls.hidden && member.kind == ApiCatalog::MemberKind::Constant) {
        out << pad << "readonly " << name << ": number;\n";
        written.insert(member.name);
        return;
    }
    if (member.kind != ApiCatalog::MemberKind::ScriptCtor) writeComment(out, cls.path + "." + member.name, depth);
    switch (member.kind) {
        case ApiCatalog::MemberKind::Method:
        case ApiCatalog::MemberKind::Static:
        {
            const std::vector<std::string> forms = DeclarationWriter::methodForms(model, cls, member);
            for (const std::string& form : forms) {
                out << pad << (member.kind == ApiCatalog::MemberKind::Static ? "static " : "") << name << form << ";\n";
            }
            // Forms of their own for a name a parent binds otherwise: the parent's calls still fit.
            const ApiClass* owner = nullptr;
            const ApiCatalog::Member* inherited =
                member.kind == ApiCatalog::MemberKind::Method ? model.ancestorMember(cls, member.name, &owner) : nullptr;
            if (inherited != nullptr && DeclarationWriter::methodForms(model, *owner, *inherited) != forms) {
                out << pad << name << "(...args: any[]): any;\n";
            }
        }
            written.insert((member.kind == ApiCatalog::MemberKind::Static ? "static " : "") + member.name);
            break;
        case ApiCatalog::MemberKind::Property:
            out << pad << (member.writable ? "" : "readonly ") << name << ": "
                << DeclarationWriter::propertyType(model, cls, member) << ";\n";
            written.insert(member.name);
            break;
        case ApiCatalog::MemberKind::Constant:
            out << pad << "static readonly " << name << ": number;\n" << pad << "readonly " << name << ": number;\n";
            written.insert(member.name);
            written.insert("static " + member.name);
            break;
        case ApiCatalog::MemberKind::ScriptCtor:
            // It makes the native object as the constructor does, from the same arguments.
            for (const std::string& form : DeclarationWriter::constructorForms(model, cls)) {
                out << pad << "ctor" << form << ": void;\n";
            }
            written.insert("ctor");
            break;
    }
}

// A member a hand-written registration put on a class: its described signatures or type.
void writeHandWritten(std::ostringstream& out, const std::string& lead, const std::string& path, const std::string& name) {
    const std::vector<std::string> forms = ApiDescriptions::signaturesOf(path);
    writeComment(out, path, 0, lead.substr(0, lead.find_first_not_of(' ')));
    if (forms.empty()) {
        out << lead << DeclarationWriter::memberName(name) << ": any;\n";
        return;
    }
    for (const std::string& form : forms) {
        out << lead << DeclarationWriter::memberName(name) << (DeclarationWriter::isCallSignature(form) ? form : ": " + form) << ";\n";
    }
}

// A base no path reaches is a type only: a class cannot extend it, so the class that has it
// in its chain merges it in through an interface of the class's own name.
void writeHiddenBaseHead(std::ostringstream& out, const ApiClass& cls, const std::string& pad) {
    out << pad << "/** The base of `" << cls.firstChild << "` in the prototype chain, with no script name: no path "
        << "from the global object reaches its class (its constructor's name is \"" << cls.scriptName
        << "\"). A type only. @scriptName " << cls.scriptName << " */\n"
        << pad << "interface " << cls.name;
    if (!cls.parentPath.empty()) out << " extends " << cls.parentPath;
    out << " {\n";
}

void writeClass(std::ostringstream& out, const ApiModel& model, const ApiClass& cls, int depth, bool top) {
    const std::string pad = indentOf(depth);
    const std::string inner = indentOf(depth + 1);
    std::set<std::string> written = {"constructor"};
    const ApiClass* parent = model.findClass(cls.parentPath);
    if (cls.hidden) {
        writeHiddenBaseHead(out, cls, pad);
    } else {
        if (parent != nullptr && parent->hidden) {
            out << pad << "interface " << cls.name << " extends " << cls.parentPath << " {}\n";
        }
        writeComment(out, cls.path, depth);
        out << pad << (top ? "declare class " : "class ") << cls.name;
        if (!cls.parentPath.empty() && (parent == nullptr || !parent->hidden)) out << " extends " << cls.parentPath;
        out << " {\n";
        if (cls.table != nullptr && cls.table->constructorKind == ApiCatalog::ConstructorKind::None &&
            ApiDescriptions::signaturesOf(cls.path + ".constructor").empty()) {
            out << inner << "protected constructor();\n";
        } else {
            for (const std::string& form : DeclarationWriter::constructorForms(model, cls)) {
                out << inner << "constructor" << form << ";\n";
            }
        }
    }
    std::vector<const ApiCatalog::ClassEntry*> tables = cls.addedRows;
    if (cls.table != nullptr) tables.insert(tables.begin(), cls.table);
    for (const ApiCatalog::ClassEntry* table : tables) {
        for (const ApiCatalog::Member& member : table->members) writeMember(out, model, cls, member, depth + 1, written);
    }
    for (const ApiDescriptions::Field* field : ApiDescriptions::fieldsOf(cls.path)) {
        out << inner << "/** " << field->meaning << " */\n"
            << inner << "readonly " << DeclarationWriter::memberName(field->name) << ": " << field->type << ";\n";
        written.insert(field->name);
    }
    for (const ApiDescriptions::Event* event : ApiDescriptions::eventsOf(cls.path)) {
        out << inner << "/** " << event->meaning << " */\n"
            << inner << event->name << ": (" << event->handler << ") | null;\n";
        written.insert(event->name);
    }
    // What hand-written registrations put on the class and its prototype besides the rows.
    for (const SurfaceEntry& member : cls.surface->members) {
        if (!cls.hidden && written.insert("static " + member.name).second) {
            writeHandWritten(out, inner + "static ", cls.path + "." + member.name, member.name);
        }
    }
    for (const std::string& name : cls.surface->prototypeNames) {
        if (written.insert(name).second) writeHandWritten(out, inner, cls.path + "." + name, name);
    }
    out << pad << "}\n";
}

void writeValue(std::ostringstream& out, const ApiModel& model, const SurfaceEntry& entry, const std::string& path, int depth, bool top) {
    const std::string pad = indentOf(depth);
    const std::string declare = top ? "declare " : "";
    writeComment(out, path, depth);
    if (entry.kind == "function") {
        std::istringstream overloads(functionSignature(path));
        for (std::string signature; std::getline(overloads, signature);) {
            out << pad << declare << "function " << entry.name << signature << ";\n";
        }
    } else if (entry.kind == "global") {
        out << pad << declare << "var " << entry.name << ": typeof globalThis;\n";
    } else {
        // A value whose type the descriptions give is one the runtime reports, not a setting.
        const std::vector<std::string> described = ApiDescriptions::signaturesOf(path);
        const std::string keyword = top ? "var " : described.empty() ? "let " : "const ";
        out << pad << declare << keyword << entry.name << ": "
            << (described.empty() ? valueType(model, entry) : described.front()) << ";\n";
    }
}

// The most arguments a form of the member takes; 0 when every form reads the call itself.
size_t longestForm(const std::vector<ApiCatalog::Form>& forms) {
    size_t longest = 0;
    for (const ApiCatalog::Form& form : forms) {
        if (!form.anyArguments) longest = std::max(longest, form.arguments.size());
    }
    return longest;
}

// The names of a bound member's arguments: given by hand, else its native operation's. A
// namespace's shared names are written for the operation most of its classes bind; one that
// takes another number of arguments is another operation (a cache animation's setAnimation
// has no track), whose own names are the ones that fit.
std::vector<std::string> argumentNames(const std::string& path, const ApiCatalog::ClassEntry& table,
                                       const std::string& member, const std::vector<ApiCatalog::Form>& forms) {
    bool shared = false;
    std::vector<std::string> names = ApiDescriptions::argumentNamesOf(path, &shared);
    if (!names.empty() && (!shared || names.size() == longestForm(forms))) return names;
    return ApiDescriptions::namesIn(NativeArgumentNames::find(ApiModel::nativeClassName(table) + "." + member));
}

// A name list given for the path itself that does not name each argument of the longest form.
void checkGivenNames(const std::string& path, const std::vector<ApiCatalog::Form>& forms,
                     std::vector<std::string>& misfits) {
    bool shared = false;
    const std::vector<std::string> names = ApiDescriptions::argumentNamesOf(path, &shared);
    const size_t longest = longestForm(forms);
    if (names.empty() || shared || names.size() == longest) return;
    misfits.push_back(path + ": " + std::to_string(names.size()) + " names given for " + std::to_string(longest) +
                      " arguments");
}

void checkClassNames(const ApiClass& cls, std::vector<std::string>& misfits) {
    if (cls.table == nullptr) return;
    if (ApiDescriptions::signaturesOf(cls.path + ".constructor").empty()) {
        checkGivenNames(cls.path + ".constructor", cls.table->constructorForms, misfits);
    }
    std::vector<const ApiCatalog::ClassEntry*> tables = cls.addedRows;
    tables.insert(tables.begin(), cls.table);
    for (const ApiCatalog::ClassEntry* table : tables) {
        for (const ApiCatalog::Member& member : table->members) {
            const std::string path = cls.path + "." + member.name;
            const bool call = member.kind == ApiCatalog::MemberKind::Method || member.kind == ApiCatalog::MemberKind::Static;
            if (call && ApiDescriptions::signaturesOf(path).empty()) checkGivenNames(path, member.forms, misfits);
        }
    }
}

void checkNamespaceNames(const ApiNamespace& space, std::vector<std::string>& misfits) {
    for (const ApiClass& cls : space.classes) checkClassNames(cls, misfits);
    for (const ApiNamespace& child : space.children) checkNamespaceNames(child, misfits);
}

// The shapes of what the runtime hands over, and the names the game sets for it to call.
void writeGameFacing(std::ostringstream& out, const std::string& path, int depth, bool top) {
    const std::string pad = indentOf(depth);
    for (const ApiDescriptions::Shape* shape : ApiDescriptions::shapesOf(path)) {
        out << pad << "/** " << shape->meaning << " */\n" << pad << "interface " << shape->name << " " << shape->body
            << "\n";
    }
    for (const ApiDescriptions::Hook* hook : ApiDescriptions::hooksOf(path)) {
        out << pad << "/** " << hook->meaning << " */\n"
            << pad << (top ? "declare var " : "let ") << hook->name << ": " << hook->type << ";\n";
    }
}

void writeNamespace(std::ostringstream& out, const ApiModel& model, const ApiNamespace& space, int depth) {
    const bool top = space.path.empty();
    const int inner = top ? depth : depth + 1;
    if (!top) {
        writeComment(out, space.path, depth);
        const std::string name = space.path.substr(space.path.rfind('.') == std::string::npos ? 0 : space.path.rfind('.') + 1);
        out << indentOf(depth) << (depth == 0 ? "declare namespace " : "namespace ") << name << " {\n";
    }
    const std::string prefix = top ? "" : space.path + ".";
    for (const SurfaceEntry* value : space.values) writeValue(out, model, *value, prefix + value->name, inner, top);
    writeGameFacing(out, space.path, inner, top);
    for (const ApiClass& cls : space.classes) writeClass(out, model, cls, inner, top);
    for (const ApiNamespace& child : space.children) writeNamespace(out, model, child, inner);
    if (!top) out << indentOf(depth) << "}\n";
}

}  // namespace

std::string DeclarationWriter::memberName(const std::string& name) {
    bool identifier = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name) identifier = identifier && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
    return identifier ? name : "\"" + name + "\"";
}

std::string DeclarationWriter::signatureOf(const ApiModel& model, const ApiCatalog::Form& form, bool withResult,
                                           const std::vector<std::string>& names) {
    std::string text = "(";
    if (form.anyArguments) {
        text += "...args: any[]";
    } else {
        for (size_t i = 0; i < form.arguments.size(); ++i) {
            if (i > 0) text += ", ";
            text += (i < names.size() ? names[i] : "arg" + std::to_string(i)) + (i >= form.required ? "?" : "") + ": " +
                    model.typeOf(form.arguments[i]);
        }
    }
    text += ")";
    if (withResult) text += ": " + model.typeOf(form.result);
    return text;
}

std::vector<std::string> DeclarationWriter::constructorForms(const ApiModel& model, const ApiClass& cls) {
    const std::string path = cls.path + ".constructor";
    std::vector<std::string> forms = ApiDescriptions::signaturesOf(path);
    if (!forms.empty()) return forms;
    if (cls.table != nullptr && cls.table->constructorKind == ApiCatalog::ConstructorKind::Forms) {
        const std::vector<std::string> names = argumentNames(path, *cls.table, "constructor", cls.table->constructorForms);
        for (const ApiCatalog::Form& form : cls.table->constructorForms) forms.push_back(signatureOf(model, form, false, names));
    }
    if (forms.empty()) forms.push_back("(...args: any[])");
    return forms;
}

bool DeclarationWriter::isCallSignature(const std::string& text) {
    return !text.empty() && (text[0] == '(' || text[0] == '<');
}

std::vector<std::string> DeclarationWriter::methodForms(const ApiModel& model, const ApiClass& cls,
                                                        const ApiCatalog::Member& member) {
    const std::string path = cls.path + "." + member.name;
    std::vector<std::string> forms = ApiDescriptions::signaturesOf(path);
    if (!forms.empty()) return forms;
    const std::vector<std::string> names =
        cls.table != nullptr ? argumentNames(path, *cls.table, member.name, member.forms) : ApiDescriptions::argumentNamesOf(path);
    for (const ApiCatalog::Form& form : member.forms) {
        // Fewer names than arguments: the names belong to another operation than this form's.
        const bool fits = names.size() >= form.arguments.size();
        forms.push_back(signatureOf(model, form, true, fits ? names : std::vector<std::string>()));
    }
    return forms;
}

std::string DeclarationWriter::propertyType(const ApiModel& model, const ApiClass& cls, const ApiCatalog::Member& member) {
    const std::vector<std::string> described = ApiDescriptions::signaturesOf(cls.path + "." + member.name);
    return described.empty() ? tableType(model, member.type) : described.front();
}

std::vector<std::string> DeclarationWriter::misfitArgumentNames(const ApiModel& model) {
    std::vector<std::string> misfits;
    checkNamespaceNames(model.global(), misfits);
    return misfits;
}

std::string DeclarationWriter::write(const ApiModel& model) {
    std::ostringstream out;
    out << "// The script API of the Kite runtime: generated by kite-api-docs from the binding tables\n"
           "// and the names a started engine defines. Do not edit; regenerate (see README).\n\n";
    writeNamespace(out, model, model.global(), 0);
    return out.str();
}

}  // namespace apidocs
}  // namespace kite
