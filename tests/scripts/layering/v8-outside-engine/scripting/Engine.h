#pragma once

#include <v8.h>
