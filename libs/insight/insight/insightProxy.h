// The scripting object through which the catalog's scripts reach the CAD
// system's document management (Insight): check-in and check-out, folders,
// file look-ups and downloads into the local cache, credentials and document
// states. It wraps the Application's Insight object (null when there is
// none: every method then answers 0, "GetCachePath" still the cache path).
// The application object hands it out as "iface.solidedgeinsight".
#pragma once

#include "cadProxyFamily.h"
#include "mzComBase.h"
#include "mzComString.h"
#include "seCall.h"

// QueryInterface answers "insightProxyC" besides the ids of proxyObjectC.
class insightProxyC : public TeskCadProxies::familyInterfaceT<insightProxyC, proxyObjectC> {
public:
    explicit insightProxyC(seCom::dispatchPtrT app);
    ~insightProxyC() override;

    static const proxyClassInfoS& classInfo();

    // The script methods; 1 for done, 0 for not done.
    int FolderExists(mzComStringC folderName);
    int FileExists(mzComStringC fileName);
    int CreateFolder(mzComStringC folderName);
    mzComStringC GetCachePath();
    int CheckInActiveDoc(mzComStringC ignored);
    int CheckInDocument(mzComStringC fileName);
    int CheckOutDocument(mzComStringC fileName);
    int IsInsightSupported();
    // The four texts go to Insight in this order and never into the log.
    int SetInsightUserNamePassword(mzComStringC a, mzComStringC b, mzComStringC c, mzComStringC d);
    int EnableDeveloperLog(bool enable);
    int DownloadDocumentFromServer(const mzComStringC& fileName);
    int setInsightDocumentState(const mzComStringC& fileName, int docState);

private:
    // The Insight object; null when there is none.
    seCom::dispatchPtrT insight();
    // Null Insight: logs "Insight Interface is not available" and answers null.
    seCom::dispatchPtrT availableInsight();
    mzComStringC cachePath();
    // 25 or 28 asked for the name: 1 when Insight answers yes; 0 without
    // Insight or when the call fails (logged with the text).
    int existsOnServer(DISPID member, const char* failureText, const mzComStringC& name);

    seCom::dispatchPtrT application_;
};

// A new object over the application as "mzIDispatch" into out; null when it
// cannot be made.
void createInsightProxy(seCom::dispatchPtrT app, mzComPtrT<mzIDispatch>& out);
