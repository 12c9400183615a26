#pragma once
// A history written straight to its file, as the tests want it: events
// chained in order, each record's bytes kept to be cut or altered.

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "store/history_event.h"

namespace test_support {

inline store::HistoryEvent historyEvent(store::HistoryKind kind, std::vector<std::byte> body,
                                        std::uint16_t account = 0) {
    store::HistoryEvent event;
    event.minute = 29'000'000;
    event.kind = kind;
    event.account = account;
    event.body = std::move(body);
    return event;
}

// A start record of the directory id whose every byte is idByte.
inline store::HistoryEvent historyStart(unsigned char idByte = 1) {
    store::StartBody start;
    start.id.fill(std::byte{idByte});
    return historyEvent(store::HistoryKind::start, store::encodeStart(start));
}

// The records of events, chained from the first.
inline std::vector<std::vector<std::byte>>
chainRecords(const std::vector<store::HistoryEvent>& events) {
    std::vector<std::vector<std::byte>> records;
    store::HistoryHash previous{};
    for (const store::HistoryEvent& event : events) {
        records.push_back(
            store::encodeRecord(event, static_cast<std::uint32_t>(records.size()), previous));
        previous = store::decodeRecord(records.back())->hash;
    }
    return records;
}

inline void writeRecords(const std::string& path,
                         const std::vector<std::vector<std::byte>>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::vector<std::byte>& record : records)
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size()));
}

} // namespace test_support
