/*
 * Registers the shell's three classes and the SDK facade in one call, each through its own
 * registerClass.
 */
#include "shell/ShellClasses.h"

#include "publisher-sdk/facade/QuillanePort.h"
#include "shell/Helper.h"
#include "shell/ThinkUtil.h"
#include "shell/WrenUtil.h"

void registerShellClasses() {
    WrenUtil::registerClass();
    Helper::registerClass();
    ThinkUtil::registerClass();
    kite::sdk::QuillanePort::registerClass();
}
