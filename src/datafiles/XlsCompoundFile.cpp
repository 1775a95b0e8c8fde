// glib uses "signals" as a name; keep Qt's keyword macro out of its headers.
#ifdef signals
#undef signals
#endif
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "datafiles/XlsCompoundFile.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace kvw {

namespace {

// The gsf objects are reference-counted GObjects; leaving the scope, also through a throw, gives
// back the one reference held here.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace

QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& stream)
{
    // Libgsf wants its set-up before the first use. When several threads save at once, one runs
    // gsf_init and the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole) throw std::runtime_error("compound file could not be created");
    const QByteArray name = streamName.toUtf8();
    GPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), name.constData(), FALSE));
    if (!child) throw std::runtime_error("workbook stream could not be created");
    const bool written = gsf_output_write(child.get(), gsize(stream.size()),
                                          reinterpret_cast<const guint8*>(stream.constData()));
    // The child closes before its container, because the container writes out its directory when
    // it closes. The three results are tested together afterwards, so a failed write still closes
    // both.
    const bool childClosed = gsf_output_close(child.get());
    const bool oleClosed = gsf_output_close(GSF_OUTPUT(ole.get()));
    if (!written || !childClosed || !oleClosed) throw std::runtime_error("compound file could not be written");
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    // The bytes belong to the memory output, so they are copied before the smart pointers let it
    // go.
    QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
    child.reset();
    ole.reset();
    return result;
}

} // namespace kvw
