#include <array>
#include <cstddef>

#include "qv/guides/geo/topology.hpp"

// Each edition's document lies between its begin and end symbols (see the
// generated assembler file); an edition without a source has none between.
#define QV_TOPOLOGY_SYMBOLS(code) \
    extern "C" const char qv_topology_##code##_begin[]; \
    extern "C" const char qv_topology_##code##_end[];
QV_TOPOLOGY_SYMBOLS(us)
QV_TOPOLOGY_SYMBOLS(ca)
QV_TOPOLOGY_SYMBOLS(au)
QV_TOPOLOGY_SYMBOLS(uk)
QV_TOPOLOGY_SYMBOLS(nz)
QV_TOPOLOGY_SYMBOLS(pt)
QV_TOPOLOGY_SYMBOLS(ie)
QV_TOPOLOGY_SYMBOLS(mx)
QV_TOPOLOGY_SYMBOLS(jp)
QV_TOPOLOGY_SYMBOLS(za)
QV_TOPOLOGY_SYMBOLS(fr)
QV_TOPOLOGY_SYMBOLS(it)
#undef QV_TOPOLOGY_SYMBOLS

namespace qv::guides {

std::string_view embedded_topology(Edition edition) {
#define QV_TOPOLOGY_VIEW(code) \
    std::string_view(qv_topology_##code##_begin, static_cast<std::size_t>(qv_topology_##code##_end - qv_topology_##code##_begin))
    static const std::array<std::string_view, 12> documents{
        QV_TOPOLOGY_VIEW(us), QV_TOPOLOGY_VIEW(ca), QV_TOPOLOGY_VIEW(au), QV_TOPOLOGY_VIEW(uk),
        QV_TOPOLOGY_VIEW(nz), QV_TOPOLOGY_VIEW(pt), QV_TOPOLOGY_VIEW(ie), QV_TOPOLOGY_VIEW(mx),
        QV_TOPOLOGY_VIEW(jp), QV_TOPOLOGY_VIEW(za), QV_TOPOLOGY_VIEW(fr), QV_TOPOLOGY_VIEW(it),
    };
#undef QV_TOPOLOGY_VIEW
    return documents[static_cast<std::size_t>(edition)];
}

}  // namespace qv::guides
