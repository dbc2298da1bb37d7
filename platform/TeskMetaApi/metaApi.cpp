// Placeholder until the tree library stand-in lands.
#include "tesk/IMetaTreeApi.h"
extern "C" __declspec(dllexport) void getIMetaTreeApi(IMetaTreeApi** cell) { if (cell) *cell = nullptr; }
