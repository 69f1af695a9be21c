// Whether the kernel gives free memory back to its host, read from the virtio devices as sysfs lists
// them: only then is the huge-page hint left out.
#include "text/HugePages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A device folder as sysfs has it: its id in hexadecimal and its features, a 0 or 1 for each bit.
void addDevice(const QString& folder, const QString& name, const char* id, const char* features) {
    ASSERT_TRUE(QDir(folder).mkpath(name));
    QFile device(folder + u'/' + name + QStringLiteral("/device"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.write(QByteArray(id) + '\n');
    QFile bits(folder + u'/' + name + QStringLiteral("/features"));
    ASSERT_TRUE(bits.open(QIODevice::WriteOnly));
    bits.write(QByteArray(features) + '\n');
}

constexpr const char* kReporting = "0110010100000000000000000000000010000000000000000000000000000000";
constexpr const char* kNotReporting = "0110000100000000000000000000000010000000000000000000000000000000";

} // namespace

TEST(HugePages, AHostThatTakesFreePagesIsToldByItsBalloonsFeature) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString devices = dir.filePath(QStringLiteral("devices"));
    EXPECT_FALSE(Memory::reportsFreePages(devices)); // no such folder: no virtual machine told of
    ASSERT_TRUE(QDir().mkpath(devices));
    EXPECT_FALSE(Memory::reportsFreePages(devices));

    // Another device with the same bit set is no balloon.
    addDevice(devices, QStringLiteral("virtio1"), "0x0002", kReporting);
    EXPECT_FALSE(Memory::reportsFreePages(devices));
    // A balloon without the feature.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", kNotReporting);
    EXPECT_FALSE(Memory::reportsFreePages(devices));
    // With it.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", kReporting);
    EXPECT_TRUE(Memory::reportsFreePages(devices));
    // Features too short to hold the bit.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", "0110");
    EXPECT_FALSE(Memory::reportsFreePages(devices));
}
