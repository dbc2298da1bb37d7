#include "pmiDimensions.h"

#include "dimRecords.h"
#include "seLog.h"

namespace {

constexpr DISPID kPartPmi = 24747;
constexpr DISPID kAssemblyPmi = 24669;

std::vector<se_dim_structs::dim_data_st> recordsOf(const m3dDocumentC& document) {
    m3dDocumentC view(document.getTreePtr(), 0);
    m3dAnnotationSetCustomDimC set(view.getAnnotationSets().getAnnotationSet(mzComStringC("ANNOTATIONSETCUSTOMDIM", -1)).getTreePtr(), 0);
    std::vector<se_dim_structs::dim_data_st> records;
    read_in_annotdimset_data(set, records);
    return records;
}

}  // namespace

// The dimensions themselves are made by the dimension builder; here the
// document's PMI object is taken and the records are read, each failure
// caught.
void add_dimensions_part(const m3dPartC& part, metaTreePtrT, seCom::dispatchPtrT& document) {
    try {
        seCom::dispatchPtrT pmi = seCom::getObject(document, kPartPmi);
        recordsOf(part);
    } catch (...) {
        SE_LOG(5000, mzComStringC("add_dimensions_part failed"));
    }
}

void add_dimensions_assy(const m3dAsmC& assembly, metaTreePtrT, seCom::dispatchPtrT& document) {
    try {
        seCom::dispatchPtrT pmi = seCom::getObject(document, kAssemblyPmi);
        if (!pmi) return;
        recordsOf(assembly);
    } catch (...) {
    }
}
