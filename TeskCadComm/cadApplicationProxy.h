// The base of the scripting object through which the catalog's scripts and
// the catalog engine see the CAD application. It is called by method name
// (class "cadApplicationProxyC", table below), is a server-state listener
// that does nothing at server start and end, and offers the message
// interface "mzIComAppMessageIface" through which the framework can show
// texts in the CAD (here both operations fail: nothing is shown). A concrete
// application object derives from it and names the CAD and its version.
//
//   "OnApplicationInitialized", "OnGuiInitialized", "OnScriptingInitialized",
//   "OnCommandLineInitialized", "OnApplicationTerminated"   () -> int, 0 here
//   "CadName", "CadVersion" (property reads)                () -> string
//   "GetObject" (component name)                            -> the component
//   "CreateObject" (class name)                             -> a new object
//
// "GetObject" and "CreateObject" give an empty object when the engine has
// nothing of that name; the script sees no error.
#pragma once

#include "TeskCadComm.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"

namespace TeskCadComm {

class cadApplicationProxyC : public proxyObjectC, public mzComServerStateEventC, public mzIComAppMessageIface {
public:
    // Writes "INIT CADAPPLICATIONPROXYC".
    cadApplicationProxyC();
    cadApplicationProxyC(const cadApplicationProxyC&) = delete;
    cadApplicationProxyC& operator=(const cadApplicationProxyC&) = delete;

    // "mzIComAppMessageIface" gives the message part; everything else is
    // the scripting object's. The message part forwards to these three.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    int AddRef() override { return proxyObjectC::AddRef(); }
    int Release() override { return proxyObjectC::Release(); }

    const proxyClassInfoS& getClassInfo() override;
    // Writes "DONE CADAPPLICATIONPROXYC".
    ~cadApplicationProxyC() override;

    // The named component of the engine (mode 0), respectively a new engine
    // object of the class, into out; 0 when out then holds an object.
    virtual unsigned getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out);
    virtual unsigned createObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out);

    // The catalog's life-cycle notifications; here they do nothing.
    virtual unsigned OnApplicationInitialized() { return 0; }
    virtual unsigned OnGuiInitialized() { return 0; }
    virtual unsigned OnScriptingInitialized() { return 0; }
    virtual unsigned OnCommandLineInitialized() { return 0; }
    virtual unsigned OnApplicationTerminated() { return 0; }

    virtual void CadName(mzComStringC& out) = 0;
    virtual void CadVersion(mzComStringC& out) = 0;

    // The listener part.
    unsigned serverInit() override { return 0; }
    unsigned serverDone() override { return 0; }

    // The message part: nothing is shown, both return 1.
    unsigned showMessageBox(const mzStringCellS* text, int type, int* result) override;
    unsigned showWindowMessage(const mzStringCellS* text) override;

    // The class record (filled once, on first use).
    static const proxyClassInfoS& classInfo();

    // The framework's loops and its count of external connections, through
    // getFrameworkDispatch: 0 when the framework was reached, 1 when not
    // (count then left alone).
    static unsigned eventLoop();
    static unsigned serviceLoop();
    static unsigned getExternalConnectionCount(int& count);
};

}  // namespace TeskCadComm
