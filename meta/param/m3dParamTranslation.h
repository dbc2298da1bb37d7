// The translations of an entity's text: the child "PTRANSS", a dictionary
// of "PAIR" children each holding a language ("PLANG") and its text
// ("PTRANS"), in the order they were added. A language may be there twice;
// the first pair wins.
#pragma once

#include "m3dParamEntity.h"
#include "mExtAttr.h"

class m3dParamLanguageC : public metaObjStrC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamLanguageC, metaObjStrC)
    ~m3dParamLanguageC() override = default;
    static const mzComStringC& typeKey();
    // A new unattached "PLANG" node, held with the flag.
    static m3dParamLanguageC create(int owned);
};

class m3dParamTranslationC : public metaObjStrC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamTranslationC, metaObjStrC)
    ~m3dParamTranslationC() override = default;
    static const mzComStringC& typeKey();
};

class m3dParamTranslationsC : public metaObjDictTemplateC<m3dParamLanguageC, m3dParamTranslationC> {
public:
    META_VIEW_CONSTRUCTORS(m3dParamTranslationsC, metaObjDictTemplateC)
    ~m3dParamTranslationsC() override = default;
    static const mzComStringC& typeKey();
};
