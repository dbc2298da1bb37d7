#include "m3dParamAttribute.h"

#include "m3dParamDocument.h"

// ---------------------------------------------------------------------------
// Attachments

mzComStringC m3dParamAttachmentC::typeKey() { return mzComStringC("PATTACH", -1); }

mzComStringC m3dParamAttachmentC::getIdent() { return readString("IDENT"); }

int m3dParamAttachmentC::scale(double) { return 1; }

int m3dParamAttachmentC::transform(const double*) { return 1; }

mzComStringC m3dParamAttachmentInstanceC::typeKey() { return mzComStringC("PATTACHI", -1); }

int m3dParamAttachmentInstanceC::getAttachmentRef() { return readReference("PATTACHREF"); }

m3dParamAttachmentC m3dParamAttachmentInstanceC::getAttachment() {
    return getDocument().getAttachment(getAttachmentRef());
}

mzComStringC m3dParamAttachmentInstanceC::getIdent() { return getAttachment().getIdent(); }

int m3dParamAttachmentInstanceC::scale(double) { return 1; }

int m3dParamAttachmentInstanceC::transform(const double*) { return 1; }

// ---------------------------------------------------------------------------
// Attributes

mzComStringC m3dParamAttributeC::typeKey() { return mzComStringC("PATTR", -1); }

int m3dParamAttributeC::scale(double) { return 1; }

int m3dParamAttributeC::transform(const double*) { return 1; }

mzComStringC m3dParamAttributeInstanceC::typeKey() { return mzComStringC("PATTRI", -1); }

int m3dParamAttributeInstanceC::getAttributeRef() { return readReference("PATTRIBUTEREF"); }

m3dParamAttributeC m3dParamAttributeInstanceC::getAttribute() {
    return getDocument().getAttribute(getAttributeRef());
}

mzComStringC m3dParamAttributeInstanceC::getAttributeName() { return getAttribute().getName(); }

mzComStringC m3dParamAttributeInstanceC::getValue() { return readString("VALUE"); }

int m3dParamAttributeInstanceC::scale(double) { return 1; }

int m3dParamAttributeInstanceC::transform(const double*) { return 1; }
