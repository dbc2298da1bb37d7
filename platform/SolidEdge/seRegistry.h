// The registry as the CAD system reads and writes it: its own program id and
// the registrations of the add-ins.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "seModel.h"

namespace sestandin {

// Registers "SolidEdge.Application" with the stand-in's class id (program id
// key, class key with its ProgID), so that other programs find the running
// Application through CLSIDFromProgID and GetActiveObject (no server is
// registered: the class is only reached while the host runs), and writes and
// registers a type library at typeLibraryPath that declares the objects'
// interface ids as dispatch interfaces, so that other programs can ask for
// them. Returns the first failing call's HRESULT.
HRESULT registerApplicationClass(const std::wstring& typeLibraryPath);

// The add-ins registered in the category "Solid Edge Add-in", in class id
// order: their description ("409"), "AutoConnect" and "Environment
// Categories" (in the order of the environment table) under
// HKEY_CLASSES_ROOT\CLSID\{class id}. For each the per-user keys under
// HKEY_CURRENT_USER (the release's, userReleaseAddInsKey, and the older
// layout's, userAddInsKey) are created when missing; an "AutoConnect" value
// in the release's key overrides the older key's, and either the one under
// HKEY_CLASSES_ROOT. Problems are added to notes.
std::vector<seAddInRegistrationS> readAddInRegistrations(std::vector<std::wstring>& notes);

}  // namespace sestandin
