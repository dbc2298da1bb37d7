// The registered view classes: for every interface of the view registry,
// which node key is answered by which view class, and the base through
// which that class's helper hands its prototypes out.
//
// All registrations of the view layer are rows of one table, registered in
// table order while the library loads. Classes of the model that are not
// built yet are not in the table; each is added with its class.
#pragma once

#include <cstddef>
#include <typeinfo>

#include "metaViewRegistry.h"

struct metaRegisteredViewS {
    const char* key;            // the class's typeKey, character for character
    const char* interfaceName;  // the interface it is registered under
    const char* className;      // the registered view class
    const char* baseName;       // the class the prototype is handed out through
    const std::type_info* type;  // the registered view class
    int (*interfaceIndex)(const char* interfaceName);
    metaHelperFactoryF createHelper;
    mzComStringC (*typeKey)();
};

// Whether the registry took every row of the table while the library
// loaded (the registry answers lookups only then).
bool metaViewClassesRegistered();

// The table, in registration order.
const metaRegisteredViewS* metaRegisteredViews(std::size_t* count);

// The number of the table's rows under the interface.
int metaRegisteredViewCount(const char* interfaceName);
