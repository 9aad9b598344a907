#pragma once

// Everything a binding needs of the script engine layer.
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/ClassRegistry.h"
#include "scripting/jswrapper/CleanupTask.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RootedObject.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/State.h"
#include "scripting/jswrapper/Value.h"
