#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hot-update/InstallJournal.h"

namespace kite {

class FileUtils;

namespace extension {

// Moves a finished update from the staging folder into the storage folder so that the
// storage folder always holds one whole version. A journal written before the first move
// names every step; each staged file replaces its target by a rename while the replaced
// file is kept aside, the cached manifest goes in last, and the journal disappears only
// when everything is in place. A journal found at the next start is finished from the
// staging folder, or, when that cannot be done, undone from the kept files.
class StagedInstallation {
public:
    enum class Recovery { NothingToDo, Completed, RolledBack };
    // Called with a running step number before each change to the storage folder, and
    // once more before the journal is removed; lets tests stop an installation in between.
    using StepHook = std::function<void(int step)>;

    static const char* const kJournalName;
    static const char* const kKeptFolderName;

    StagedInstallation(FileUtils* fileUtils, const std::string& storagePath, const std::string& stagingPath);

    // Every staged file and folder, `stagedManifest` last as `installedManifest`, and the
    // installed files of `deletions` (relative paths) that no new file takes the place of.
    InstallJournal plan(const std::string& stagedManifest, const std::string& installedManifest,
                        const std::vector<std::string>& deletions) const;
    // False when the journal could not be written (nothing was moved) or a step failed
    // (everything was put back).
    bool install(const InstallJournal& journal);
    Recovery recover();

    static void setStepHook(StepHook hook);

private:
    bool rollForward(const InstallJournal& journal);
    bool moveIn(const InstallMove& move);
    bool setAside(const std::string& relative);
    void rollBack(const InstallJournal& journal);
    bool moveOut(const InstallMove& move);
    void putBack(const std::string& relative);
    void finish();
    void reachStep();
    bool prepareParent(const std::string& path);

    FileUtils* _fileUtils;
    std::string _storagePath;
    std::string _stagingPath;
    std::string _keptPath;
    std::string _journalPath;
    int _step = 0;
};

}  // namespace extension
}  // namespace kite
