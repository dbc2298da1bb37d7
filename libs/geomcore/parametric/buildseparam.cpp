#include "buildseparam.h"

#include "metaObject.h"

int seParametricDocument::Create(seCreation3dS& ctrl, metaObjectC& obj) {
    seParametricDocument builder;
    return builder.build(ctrl, obj);
}

int seParametricDocument::build(seCreation3dS& ctrl, metaObjectC&) {
    ctrl.message = mzComStringC("part families are not built yet");
    return 0;
}
