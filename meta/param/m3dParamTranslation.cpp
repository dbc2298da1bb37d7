/*
 * Gives the translation node types their keys and lets any entity add translations to its child
 * dictionary and look them up, one pair per call.
 */
#include "m3dParamTranslation.h"

#include "metaKeys.h"

const mzComStringC& m3dParamLanguageC::typeKey() { return metaKeyOnce<"PLANG">(); }

m3dParamLanguageC m3dParamLanguageC::create(int owned) { return m3dParamLanguageC(metaTreeNewKeyNode(typeKey()), owned); }

const mzComStringC& m3dParamTranslationC::typeKey() { return metaKeyOnce<"PTRANS">(); }

const mzComStringC& m3dParamTranslationsC::typeKey() { return metaKeyOnce<"PTRANSS">(); }

m3dParamTranslationsC m3dParamEntityC::getTranslations() { return childList<m3dParamTranslationsC>(); }

// Each call appends a new pair, even for a language already present, so getTranslation still
// returns the first text.
int m3dParamEntityC::addTranslation(const mzComStringC& language, const mzComStringC& text) {
    m3dParamTranslationsC::pairT pair = getTranslations().addPair();
    if (!pair.isValid()) return 1;
    pair.getKey().set(language);
    pair.getValue().set(text);
    return 1;
}

int m3dParamEntityC::getTranslationCount() { return getTranslations().getPairCount(); }

// A language with no pair gives an empty string.
mzComStringC m3dParamEntityC::getTranslation(const mzComStringC& language) {
    m3dParamTranslationsC::pairT pair = getTranslations().findPair(language);
    return pair.isValid() ? pair.getValue().getValue() : mzComStringC();
}
