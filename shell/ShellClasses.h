#pragma once

// Enters the classes that script and the application delegate reach by name in the class
// runtime: WrenUtil, Helper and ThinkUtil for the reflection bridge, and the publisher
// SDK's facade QuillanePort.
void registerShellClasses();
