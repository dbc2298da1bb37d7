// One record on the general channel when it admits the level.
#pragma once

#include "TeskCadCommLog.h"

inline void seLogText(int level, const char* file, const char* signature, int line, const mzComStringC& text) {
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), file, signature, line, text);
}
#define SE_LOG(level, text) seLogText((level), __FILE__, __func__, __LINE__, (text))
