// The test switches of the core library stand-in's exchange components
// ("iface.xchgservice", "iface.metaoptionservice",
// "tvntools.metaobjectfactory", "scripting.dictionary", "progress.factory",
// "Nerrowdesk.application", "dllhost64.application" and
// "tvntools.remotecadconn"), with the catalog meta object's interface their
// objects answer.
#pragma once

#include "tesk/prxMetaBase.h"

// ---------------------------------------------------------------------------
// Test switches (exports of the stand-in).
//
// The answer table: "<object>.<method>" (any letter case) answers from now
// on with the value given as text: "int:<n>", "text:<s>", "double:<v>",
// "empty" (an empty value), "none" (the call answers nothing: the result
// stays as it was), "object" (a new object that answers every call with
// 1). A null value removes the entry, a null key clears the table. The
// objects: "xchg" (iface.xchgservice), "metaoption" (iface.metaoptionservice),
// "metafactory" (the meta object factory; its "Create" also takes "plain":
// an object without "prxMetaBaseI"), "progress" (the factory and its
// progress objects), "nerrowdesk" (the part data manager: any of its
// members; the member still does what it was asked, only its answer is
// replaced), "host" (dllhost64.application), "remotecad"
// (the remote connection) and "handler" (the export handler the simulated
// server hands to "InsertHandler": "write" writes the target and answers
// 1, the default).
typedef void (*tcTestXchgAnswerF)(const char* key, const char* value);

// What the part data manager keeps: "project" (the identifier of the
// project "OpenProjectFileByMident" opened last, "" for none), "window"
// ("normal", "raised" by "RaiseWindow", "lowered" by the widget's "lower"),
// "active" ("1" once "activateApplication" was called, else "0"),
// "exported" (the files "Export" and "ExportFile" wrote, joined by "|");
// null for another name. Valid until the next call.
typedef const wchar_t* (*tcTestNerrowdeskStateF)(const char* what);

// The simulated server applications of the remote connections.
// - How many server applications a registered connection reports
//   ("ServerCount"; 1 at first). An unregistered connection reports 0.
typedef void (*tcTestRemoteCadServersF)(int count);
// - How many connections were made, and how many are registered now.
typedef int (*tcTestRemoteCadCountF)(const char* which);  // "made", "registered"
// - A server application calls the index-th connection made (0 first)
//   back from a thread of its own after delay milliseconds: "insert"
//   ("InsertHandler" or the name set as "insertHandler", with a new export
//   handler), "cancel" ("CancelHandler" or the name set as
//   "cancelHandler"), "update" ("UpdateHandler"), or several of them
//   separated by "," one after the other. 0 when the thread started.
typedef int (*tcTestRemoteCadFireF)(int index, const char* actions, int delay);
// - What a connection does when "ActivateServerApplications" is called on
//   it: fire the actions as above (null or "" for nothing, the default).
typedef void (*tcTestRemoteCadOnActivateF)(const char* actions, int delay);
// - Waits up to timeout milliseconds for the server threads to end; the
//   number of them still running.
typedef int (*tcTestRemoteCadJoinF)(int timeout);
// - The answers the index-th callback of the server threads received, in
//   the order the calls returned: "<handler method>=<int answer>" or
//   "<handler method> failed"; null past the last (valid until the next
//   call).
typedef const char* (*tcTestRemoteCadAnswerF)(int index);
