/*
 * Moves staged files into the storage folder under a journal, with replaced and deleted files held
 * in a kept folder until the end. plan turns the two folders' contents into a journal; install
 * saves it and runs rollForward, and a failing step leads to rollBack. recover loads a journal
 * left on disk and replays it from the start, so the forward steps must accept work already done.
 * They judge progress by where a file now lies: staging, storage or kept folder.
 */
#include "hot-update/StagedInstallation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"

namespace kite {
namespace extension {

namespace {

// One hook for the whole process, shared by all instances and created on first use.
StagedInstallation::StepHook& stepHook() {
    static StagedInstallation::StepHook hook;
    return hook;
}

enum class EntryKind { Missing, File, Directory, Other };

// lstat does not follow links, so a symbolic link is Other and exists even when its target is
// gone. A failing lstat reads as Missing, whatever the cause.
EntryKind kindOf(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return EntryKind::Missing;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    return EntryKind::Other;
}

bool exists(const std::string& path) { return kindOf(path) != EntryKind::Missing; }

std::string parentOf(const std::string& path) {
    size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// rename puts the file in place of an existing one in a single step, but works only within one
// file system; there is no fallback to copying.
bool renamed(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    log("AssetsManagerEx : cannot move %s to %s: %s", from.c_str(), to.c_str(), strerror(errno));
    return false;
}

// A second name for the installed file, so the staged one can take its place in one
// rename; where links are not possible the file is moved aside, which the journal covers.
bool keepAside(const std::string& target, const std::string& kept) {
    if (link(target.c_str(), kept.c_str()) == 0) return true;
    return renamed(target, kept);
}

}  // namespace

const char* const StagedInstallation::kJournalName = ".install-journal";
// The trailing slash is needed because relative paths are appended directly to the kept path.
const char* const StagedInstallation::kKeptFolderName = ".install-kept/";

// Paths are joined by plain concatenation, so both folders must be passed with a trailing slash.
StagedInstallation::StagedInstallation(FileUtils* fileUtils, const std::string& storagePath,
                                       const std::string& stagingPath)
    : _fileUtils(fileUtils),
      _storagePath(storagePath),
      _stagingPath(stagingPath),
      _keptPath(storagePath + kKeptFolderName),
      _journalPath(storagePath + kJournalName) {}

void StagedInstallation::setStepHook(StepHook hook) { stepHook() = std::move(hook); }

InstallJournal StagedInstallation::plan(const std::string& stagedManifest, const std::string& installedManifest,
                                        const std::vector<std::string>& deletions) const {
    InstallJournal journal;
    journal.manifest = InstallMove{stagedManifest, installedManifest,
                                   kindOf(_storagePath + installedManifest) == EntryKind::File};
    std::vector<std::string> staged;
    _fileUtils->listFilesRecursively(_stagingPath, &staged);
    // Starting with the installed manifest keeps it from being listed as a deletion.
    std::set<std::string> targets{installedManifest};
    for (const std::string& path : staged) {
        std::string relative = path.substr(_stagingPath.size());
        // The manifest has its own move at the end; a staged file with the installed manifest's
        // name must not reach that target earlier.
        if (relative == stagedManifest || relative == installedManifest) continue;
        if (relative.back() == '/') {
            // rollBack removes the folders listed here, so one that exists already must stay off
            // the list.
            if (!exists(_storagePath + relative)) journal.addedDirectories.push_back(relative);
            continue;
        }
        // Records the state before the first move; later steps need it to tell an old target from
        // a new one. A folder or link counts as existing too, and moveIn then refuses to replace
        // it.
        journal.files.push_back(InstallMove{relative, relative, exists(_storagePath + relative)});
        targets.insert(relative);
    }
    for (const std::string& relative : deletions) {
        // An old file whose name a new one takes is replaced, not deleted after it.
        if (targets.count(relative) == 0 && kindOf(_storagePath + relative) == EntryKind::File) {
            journal.deletions.push_back(relative);
        }
    }
    return journal;
}

bool StagedInstallation::install(const InstallJournal& journal) {
    _step = 0;
    if (!journal.save(_journalPath)) {
        log("AssetsManagerEx : cannot write the install journal %s, nothing installed", _journalPath.c_str());
        return false;
    }
    if (rollForward(journal)) {
        finish();
        return true;
    }
    rollBack(journal);
    return false;
}

StagedInstallation::Recovery StagedInstallation::recover() {
    _step = 0;
    if (!exists(_journalPath)) {
        // Left when the last start stopped right after its installation was complete.
        if (exists(_keptPath)) _fileUtils->removeDirectory(_keptPath);
        return Recovery::NothingToDo;
    }
    InstallJournal journal;
    if (!journal.load(_journalPath)) {
        log("AssetsManagerEx : the install journal %s cannot be read, it is dropped", _journalPath.c_str());
        finish();
        return Recovery::NothingToDo;
    }
    // Starts again at the first step: moveIn accepts a file that has already moved, and setAside a
    // target that is already gone.
    if (rollForward(journal)) {
        log("AssetsManagerEx : completed the installation an earlier run left unfinished");
        finish();
        return Recovery::Completed;
    }
    rollBack(journal);
    log("AssetsManagerEx : undid the installation an earlier run left unfinished");
    return Recovery::RolledBack;
}

// ---- forward ----

bool StagedInstallation::rollForward(const InstallJournal& journal) {
    // moveIn makes the parents of files itself, but a staged folder without files would otherwise
    // not be created.
    for (const std::string& directory : journal.addedDirectories) {
        reachStep();
        if (!_fileUtils->createDirectory(_storagePath + directory)) return false;
    }
    for (const InstallMove& move : journal.files) {
        reachStep();
        if (!moveIn(move)) return false;
    }
    for (const std::string& relative : journal.deletions) {
        reachStep();
        if (!setAside(relative)) return false;
    }
    reachStep();
    if (!moveIn(journal.manifest)) return false;
    // With 1 folder, 2 files and 1 deletion, the manifest is step 4 and this last call is step 5.
    reachStep();
    return true;
}

bool StagedInstallation::moveIn(const InstallMove& move) {
    const std::string staged = _stagingPath + move.from;
    const std::string target = _storagePath + move.to;
    const std::string kept = _keptPath + move.to;
    // For a replacing move, a target without a kept copy is still the old file, so the staged one
    // counts as lost and the step fails.
    if (kindOf(staged) != EntryKind::File) {
        // Moved already by the run that wrote the journal, or lost.
        return exists(target) && (!move.replaces || exists(kept));
    }
    EntryKind current = kindOf(target);
    // An existing kept copy comes from an interrupted run and is the original; it must not be
    // overwritten.
    if (move.replaces && !exists(kept)) {
        if (current != EntryKind::File || !prepareParent(kept) || !keepAside(target, kept)) return false;
    } else if (!move.replaces && current != EntryKind::Missing) {
        // No kept copy is planned for this target, so replacing it could not be undone.
        log("AssetsManagerEx : %s appeared during the installation", target.c_str());
        return false;
    }
    // With a kept copy from an earlier run, the target's kind has not been checked yet.
    if (kindOf(target) == EntryKind::Directory) return false;
    return prepareParent(target) && renamed(staged, target);
}

bool StagedInstallation::setAside(const std::string& relative) {
    const std::string target = _storagePath + relative;
    const std::string kept = _keptPath + relative;
    // Deleting is a move into the kept folder, so a missing target means the step is done; finish
    // removes the file for good.
    if (!exists(target)) return true;
    return prepareParent(kept) && renamed(target, kept);
}

// ---- backward ----

void StagedInstallation::rollBack(const InstallJournal& journal) {
    // moveOut must run before putBack: it uses the kept copy to recognize a new file, and putBack
    // takes that copy away.
    bool stagingWhole = moveOut(journal.manifest);
    putBack(journal.manifest.to);
    for (auto deletion = journal.deletions.rbegin(); deletion != journal.deletions.rend(); ++deletion) {
        putBack(*deletion);
    }
    for (auto move = journal.files.rbegin(); move != journal.files.rend(); ++move) {
        // moveOut stands on the left so that it still runs once stagingWhole is false.
        stagingWhole = moveOut(*move) && stagingWhole;
        putBack(move->to);
    }
    for (auto directory = journal.addedDirectories.rbegin(); directory != journal.addedDirectories.rend();
         ++directory) {
        // rmdir removes only empty folders, so one that has gained other files stays. Going
        // backward takes "a/b/" before "a/" when the parent was listed first.
        rmdir((_storagePath + *directory).c_str());
    }
    finish();
    // Without all its files the staging folder would install an incomplete version later.
    if (!stagingWhole) _fileUtils->removeDirectory(_stagingPath);
}

bool StagedInstallation::moveOut(const InstallMove& move) {
    const std::string staged = _stagingPath + move.from;
    const std::string target = _storagePath + move.to;
    // Still staged, so this move did not take place and there is nothing to take out.
    if (exists(staged)) return true;
    bool installed = exists(target) && (!move.replaces || exists(_keptPath + move.to));
    if (!installed) return false;
    if (prepareParent(staged) && renamed(target, staged)) return true;
    // The new file cannot return to staging and must not stay among the old version's files; false
    // makes rollBack discard the staging folder.
    _fileUtils->removeFile(target);
    return false;
}

void StagedInstallation::putBack(const std::string& relative) {
    const std::string kept = _keptPath + relative;
    // Nothing was kept for an added file or for a step that was not reached.
    if (kindOf(kept) != EntryKind::File) return;
    // If both names are still links to one file, rename succeeds and leaves both; finish then
    // removes the kept one.
    renamed(kept, _storagePath + relative);
}

// ---- helpers ----

void StagedInstallation::finish() {
    // The journal goes first. A stop after this leaves just the kept folder, which recover clears;
    // a journal without its kept files would make replaced files look lost.
    std::remove(_journalPath.c_str());
    if (exists(_keptPath)) _fileUtils->removeDirectory(_keptPath);
}

void StagedInstallation::reachStep() {
    const StepHook& hook = stepHook();
    if (hook) hook(_step);
    ++_step;
}

bool StagedInstallation::prepareParent(const std::string& path) {
    std::string parent = parentOf(path);
    return parent.empty() || _fileUtils->createDirectory(parent);
}

}  // namespace extension
}  // namespace kite
