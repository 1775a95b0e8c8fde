// Queue files of the three background senders: any bytes read as a queue (possibly empty); the
// jobs read save and read back to the same records, in the same order.

#include "FuzzSupport.h"

#include "distribution/QueuedJobs.h"

using namespace kvw;

namespace {

// Encodes each job to its text, so that two queues compare by content and order and not by the
// pointers they hold.
template <typename Queue>
QStringList Records(const Queue& queue)
{
    QStringList records;
    for (int i = 0; i < queue.Count(); ++i)
        records << EncodeQueuedJob(*queue.Item(i));
    return records;
}

template <typename Queue>
void ExpectSaveReadStable(const QString& input, const char* kind)
{
    Queue queue;
    ReadQueueFile(queue, input);
    // Bytes that yield no jobs end here, as there is nothing to save or compare.
    if (queue.Count() == 0)
        return;
    const QString saved = fuzz::ScratchPath(QStringLiteral("saved-queue.xml"));
    KVW_FUZZ_EXPECT(SaveQueueFile(queue, saved), QStringLiteral("a %1 queue read does not save").arg(QLatin1String(kind)));
    Queue reread;
    ReadQueueFile(reread, saved);
    KVW_FUZZ_EXPECT(Records(reread) == Records(queue),
                    QStringLiteral("a %1 queue reads back other jobs once saved").arg(QLatin1String(kind)));
    // Checks each record alone, apart from the queue file: decoding and encoding again must give
    // the same text. The job type is taken from the queue's own smart pointer, so one template
    // serves all three kinds.
    for (const QString& record : Records(queue)) {
        typename Queue::JobPtr::element_type job;
        DecodeQueuedJob(record, job);
        KVW_FUZZ_EXPECT(EncodeQueuedJob(job) == record,
                        QStringLiteral("a %1 record decodes to another job").arg(QLatin1String(kind)));
    }
}

}  // namespace

// The same bytes are read as each of the three kinds in turn, so input shaped for one sender also
// tries the readers of the other two.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::WriteInputFile(fuzz::InputBytes(data, size), QStringLiteral(".queue"));
    ExpectSaveReadStable<TSMTPEmailJobQueue>(input, "e-mail");
    ExpectSaveReadStable<TWebSaveJobQueue>(input, "web-save");
    ExpectSaveReadStable<TWebTransactionJobQueue>(input, "transaction");
    return 0;
}
