// The parametric document view ("PDOC"): a part family of standard bodies.
// Registered under "m3dDocumentC" only, so the generic geometric
// operations of "m3dGeomOpBaseC" do not reach it. Its own operations belong
// to the parametric model and arrive with it.
#pragma once

#include "m3dDocument.h"

class m3dParamDocumentC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamDocumentC, m3dDocumentC)
    ~m3dParamDocumentC() override = default;

    static mzComStringC typeKey();
};
