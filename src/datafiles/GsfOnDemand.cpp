// The libgsf routines the workbook export calls (and the two GObject routines its casts and
// releases use), with libgsf loaded by the first export. When it cannot be loaded the container
// cannot be created, which the export reports as it reports any failure of it.
#ifdef signals
#undef signals
#endif
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "datafiles/GsfOnDemand.h"
#include "foundation/OnDemandLibrary.h"

#include <QStringList>

namespace {

kvw::TOnDemandLibrary& Gsf()
{
    static kvw::TOnDemandLibrary library(KVW_GSF_SONAME);
    return library;
}

} // namespace

QString kvw::GsfLibraryVersionText()
{
    // The version is three exported integers, not a routine.
    QStringList parts;
    for (const char* name : {"libgsf_major_version", "libgsf_minor_version", "libgsf_micro_version"}) {
        const auto* number = static_cast<const int*>(Gsf().Symbol(name));
        if (number == nullptr)
            return {};
        parts << QString::number(*number);
    }
    return parts.join(QLatin1Char('.'));
}

extern "C" {

void gsf_init(void)
{
    KVW_ON_DEMAND(Gsf(), gsf_init);
    if (gsf_initPtr)
        gsf_initPtr();
}

GsfOutput* gsf_output_memory_new(void)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_memory_new);
    return gsf_output_memory_newPtr ? gsf_output_memory_newPtr() : nullptr;
}

GsfOutfile* gsf_outfile_msole_new(GsfOutput* sink)
{
    KVW_ON_DEMAND(Gsf(), gsf_outfile_msole_new);
    return gsf_outfile_msole_newPtr && sink ? gsf_outfile_msole_newPtr(sink) : nullptr;
}

GsfOutput* gsf_outfile_new_child(GsfOutfile* outfile, char const* name, gboolean isDir)
{
    KVW_ON_DEMAND(Gsf(), gsf_outfile_new_child);
    return gsf_outfile_new_childPtr ? gsf_outfile_new_childPtr(outfile, name, isDir) : nullptr;
}

gboolean gsf_output_write(GsfOutput* output, size_t count, guint8 const* data)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_write);
    return gsf_output_writePtr ? gsf_output_writePtr(output, count, data) : FALSE;
}

gboolean gsf_output_close(GsfOutput* output)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_close);
    return gsf_output_closePtr ? gsf_output_closePtr(output) : FALSE;
}

const guint8* gsf_output_memory_get_bytes(GsfOutputMemory* memory)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_memory_get_bytes);
    return gsf_output_memory_get_bytesPtr ? gsf_output_memory_get_bytesPtr(memory) : nullptr;
}

gsf_off_t gsf_output_size(GsfOutput* output)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_size);
    return gsf_output_sizePtr ? gsf_output_sizePtr(output) : 0;
}

GType gsf_output_get_type(void)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_get_type);
    return gsf_output_get_typePtr ? gsf_output_get_typePtr() : 0;
}

GType gsf_output_memory_get_type(void)
{
    KVW_ON_DEMAND(Gsf(), gsf_output_memory_get_type);
    return gsf_output_memory_get_typePtr ? gsf_output_memory_get_typePtr() : 0;
}

// GObject comes with libgsf: its routines are found through libgsf's own dependencies.
GTypeInstance* g_type_check_instance_cast(GTypeInstance* instance, GType type)
{
    KVW_ON_DEMAND(Gsf(), g_type_check_instance_cast);
    return g_type_check_instance_castPtr ? g_type_check_instance_castPtr(instance, type) : nullptr;
}

void g_object_unref(gpointer object)
{
    KVW_ON_DEMAND(Gsf(), g_object_unref);
    if (g_object_unrefPtr)
        g_object_unrefPtr(object);
}

} // extern "C"
