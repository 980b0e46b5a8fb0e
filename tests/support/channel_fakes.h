// In-memory printers and files for the channel tests: they record every byte
// and block handed to them and can be told to fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/channel_device.h"

namespace quobex::testing {

struct PrinterRecord {
  std::string bytes;   // everything the printer received, all jobs
  int writeCalls = 0;  // one per byte
  int opens = 0;
  int closes = 0;
  DeviceStatus openStatus;
  DeviceStatus closeStatus;
  int failAtByte = -1;  // index of the write that fails, or -1
  DeviceStatus writeFailure;
};

class FakePrinterHandle : public PrinterHandle {
 public:
  explicit FakePrinterHandle(PrinterRecord& record) : record_(record) {}
  DeviceStatus writeByte(std::uint8_t byte) override {
    if (record_.writeCalls++ == record_.failAtByte) return record_.writeFailure;
    record_.bytes += static_cast<char>(byte);
    return {};
  }
  DeviceStatus close() override {
    ++record_.closes;
    return record_.closeStatus;
  }

 private:
  PrinterRecord& record_;
};

class FakePrinterPort : public PrinterPort {
 public:
  PrinterOpening open(int printerNumber) override {
    PrinterRecord& record = printers[printerNumber];
    ++record.opens;
    if (!record.openStatus.ok()) return {nullptr, record.openStatus};
    return {std::make_unique<FakePrinterHandle>(record), {}};
  }
  std::map<int, PrinterRecord> printers;
};

struct FileRecord {
  std::string content;              // what the file holds now
  std::vector<std::size_t> blocks;  // sizes of the blocks written, in order
  int cuts = 0;
  std::string pending;  // written, not yet committed
};

class FakeFileHandle : public ReportFileHandle {
 public:
  FakeFileHandle(FileRecord& record, std::size_t capacity, DeviceStatus commitStatus,
                 DeviceStatus writeStatus = {})
      : record_(record),
        capacity_(capacity),
        commitStatus_(commitStatus),
        writeStatus_(writeStatus) {
    record_.pending = record_.content;
  }
  DeviceStatus cut() override {
    ++record_.cuts;
    record_.pending.clear();
    return {};
  }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    record_.blocks.push_back(bytes.size());
    if (!writeStatus_.ok()) return writeStatus_;
    const std::size_t room =
        capacity_ > record_.pending.size() ? capacity_ - record_.pending.size() : 0;
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    record_.pending.append(reinterpret_cast<const char*>(bytes.data()), taken);
    if (taken < bytes.size()) return DeviceCondition::DiskFull;
    return {};
  }
  DeviceStatus commit() override {
    if (commitStatus_.ok()) record_.content = record_.pending;
    return commitStatus_;
  }
  void abandon() noexcept override { abandoned = true; }
  bool abandoned = false;

 private:
  FileRecord& record_;
  std::size_t capacity_;
  DeviceStatus commitStatus_;
  DeviceStatus writeStatus_;
};

class FakeFileSystem : public FileSystem {
 public:
  DeviceStatus currentDirectory(std::string& directory) override {
    directory = cwd;
    return cwdStatus;
  }
  FileOpening open(const std::string& path) override {
    opened.push_back(path);
    if (!openStatus.ok()) return {nullptr, openStatus};
    return {std::make_unique<FakeFileHandle>(files[path], capacity, commitStatus, writeStatus), {}};
  }
  std::string cwd = "/home/user";
  DeviceStatus cwdStatus;
  DeviceStatus openStatus;
  DeviceStatus commitStatus;
  DeviceStatus writeStatus;        // of every block written
  std::size_t capacity = 1 << 20;  // bytes the disk takes before it is full
  std::map<std::string, FileRecord> files;
  std::vector<std::string> opened;
};

}  // namespace quobex::testing
