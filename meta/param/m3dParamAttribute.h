// Attachments ("PATTACH", identified by "IDENT") and attributes ("PATTR",
// identified by "NAME"), with their instances ("PATTACHI", "PATTRI").
#pragma once

#include "m3dParamEntity.h"

class m3dParamAttachmentC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttachmentC, m3dParamEntityC)
    ~m3dParamAttachmentC() override = default;

    static mzComStringC typeKey();

    // The string "IDENT" (found or created).
    mzComStringC getIdent();

    // Nothing of an attachment is geometric: 1, nothing changes.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttachmentInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttachmentInstanceC, m3dParamEntityC)
    ~m3dParamAttachmentInstanceC() override = default;

    static mzComStringC typeKey();

    // "PATTACHREF" and the attachment there in "PATTACHS".
    int getAttachmentRef();
    m3dParamAttachmentC getAttachment();
    // The "IDENT" of its attachment; the instance holds none of its own.
    mzComStringC getIdent();

    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttributeC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttributeC, m3dParamEntityC)
    ~m3dParamAttributeC() override = default;

    static mzComStringC typeKey();

    // Slots of their own that the document's passes build on; until then
    // they answer 1 and change nothing.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dParamAttributeInstanceC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamAttributeInstanceC, m3dParamEntityC)
    ~m3dParamAttributeInstanceC() override = default;

    static mzComStringC typeKey();

    // "PATTRIBUTEREF" and the attribute there in "PATTRS", with its NAME.
    int getAttributeRef();
    m3dParamAttributeC getAttribute();
    mzComStringC getAttributeName();
    // The string "VALUE" (found or created).
    mzComStringC getValue();

    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};
