// The built `snmp` program in a real X server (Xvfb), driven from outside with xdotool against
// five simulated access points on loopback: Find AP lists five, one is selected and connected
// with its password, Configration opens, the SSID is changed and saved; afterwards snmpget reads
// the new SSID from that access point. Screenshots of the steps go to build/default/screenshots/
// snmp/xvfb_*.png.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/snmp/mib.h"
#include "tools/apsim/tests/apsim_process.h"
#include "tools/testing/files.h"
#include "tools/testing/process.h"
#include "tools/testing/temp_dir.h"

namespace {

void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits up to `ms` for the program to end by itself.
bool endsWithin(kittest::Process& program, int ms) {
  for (int waited = 0; waited < ms && program.poll(50); waited += 50) {
  }
  return !program.poll(0);
}

class SnmpOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import", "snmpget"})
      if (!kittest::findTool(tool)) GTEST_SKIP() << tool << " is not installed";
    shots_ = std::string(KIT_BINARY_DIR) + "/screenshots/snmp";
    std::filesystem::create_directories(shots_);
    // A display number of our own: from the process id, the first one without a server.
    for (int i = 0; i < 200; ++i) {
      const int n = 300 + (::getpid() + i * 7) % 600;
      if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
          !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        display_ = ":" + std::to_string(n);
        break;
      }
    }
    ASSERT_FALSE(display_.empty());
    xvfb_ = std::make_unique<kittest::Process>(
        std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        kittest::RunOptions{.outputFile = "/dev/null"});
    const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int waited = 0; waited < 10000 && !std::filesystem::exists(socket); waited += 100) pause(100);
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";
  }
  // A program on our display: its standard output and error.
  std::string onDisplay(std::vector<std::string> argv) {
    return kittest::run(argv, {.environment = {"DISPLAY=" + display_},
                               .mergeOutput = true,
                               .timeout = std::chrono::seconds(60)})
        .out;
  }
  std::string x(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return onDisplay(args);
  }
  // The id of the visible window with that title, waiting up to `ms`.
  std::string window(const std::string& title, int ms = 15000) {
    for (int waited = 0; waited < ms; waited += 200) {
      std::string out = x({"search", "--onlyvisible", "--name", title});
      auto nl = out.find('\n');
      if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) return out.substr(0, nl);
      pause(200);
    }
    return {};
  }
  // Clicks at a point of the window's client area (no window manager: no frame).
  void clickAt(const std::string& win, int cx, int cy) {
    x({"mousemove", "--window", win, std::to_string(cx), std::to_string(cy)});
    pause(100);
    x({"click", "1"});
    pause(300);
  }
  QImage screenshot(const std::string& name) {
    const std::string path = shots_ + "/xvfb_" + name + ".png";
    onDisplay({"import", "-window", "root", path});
    return QImage(QString::fromStdString(path));
  }
  // Where the window's client area lies on the screen.
  std::pair<int, int> origin(const std::string& win) {
    const std::string out = x({"getwindowgeometry", "--shell", win});
    int px = 0, py = 0;
    if (auto p = out.find("X="); p != std::string::npos) px = std::atoi(out.c_str() + p + 2);
    if (auto p = out.find("Y="); p != std::string::npos) py = std::atoi(out.c_str() + p + 2);
    return {px, py};
  }

  std::string display_;
  std::string shots_;
  kittest::TempDir work_{"snmp-xvfb"};
  std::unique_ptr<kittest::Process> xvfb_;
};

bool darkInk(const QImage& img, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int xx = x0; xx < x1; ++xx)
      if (QColor(img.pixel(xx, y)).lightness() < 100) return true;
  return false;
}

// The yellow scanning window is on the screen.
bool scanning(const QImage& screen) {
  int yellow = 0;
  for (int y = 0; y < screen.height(); y += 4)
    for (int xx = 0; xx < screen.width(); xx += 4) yellow += (screen.pixel(xx, y) & 0xFFFFFF) == 0xFFFF00u;
  return yellow > 100;
}

TEST_F(SnmpOnX, FindConnectConfigureAndSaveANewSsid) {
  const std::uint16_t port = apsim::testing::testPort(57);
  apsim::testing::ApsimProcess apsim(
      {"--count", "5", "--port", std::to_string(port), "--duration", "120", "--restart-ms", "1000"});
  ASSERT_TRUE(apsim.ready()) << apsim.output();

  // The program from its build folder, its MIB found beside it, in a working folder without one.
  kittest::Process snmp(
      {SNMP_EXE, "--port", std::to_string(port), "--broadcast", "127.255.255.255", "--loopback-only"},
      {.environment = {"DISPLAY=" + display_}, .outputFile = work_ / "snmp.log", .workDir = work_.path()});
  const std::string main = window("Access Point SNMP Manager");
  ASSERT_FALSE(main.empty()) << "the main dialog did not appear:\n" << kittest::readFile(work_ / "snmp.log");
  const auto [ox, oy] = origin(main);
  // The list's rows (client 11,11; header about 17 pixels; rows 13 pixels).
  constexpr int kFirstRowTop = 11 + 19, kRowHeight = 13;
  // The discovery: rows after about four seconds, the scanning window gone after five; waits for
  // the fifth row and the scanning window's window to be gone (at most 20 s).
  auto waitForList = [&, ox = ox, oy = oy](const std::string& name) {
    QImage shot;
    for (int waited = 0; waited < 20000; waited += 500) {
      pause(500);
      shot = screenshot(name);
      const int top = oy + kFirstRowTop + 4 * kRowHeight;
      if (!shot.isNull() && darkInk(shot, ox + 14, top + 2, ox + 90, top + kRowHeight - 2) && !scanning(shot))
        break;
    }
    pause(500);
    return screenshot(name);
  };
  QImage found = waitForList("1_found");
  ASSERT_FALSE(found.isNull());
  // Five rows with text, the sixth and seventh empty.
  for (int row = 0; row < 7; ++row) {
    const int top = oy + kFirstRowTop + row * kRowHeight;
    EXPECT_EQ(darkInk(found, ox + 14, top + 2, ox + 90, top + kRowHeight - 2), row < 5) << "row " << row;
  }

  // Select the fifth row and connect to it with its password.
  clickAt(main, 60, kFirstRowTop + 4 * kRowHeight + 6);
  clickAt(main, 65, 353);  // Connect AP
  const std::string password = window("Input PassWord");
  ASSERT_FALSE(password.empty()) << "Connect AP did not ask for the password (no fifth row?)";
  x(kittest::words("windowfocus --sync " + password));
  clickAt(password, 140, 27);
  x(kittest::words("type --delay 30 public"));
  x(kittest::words("key Return"));
  pause(1500);
  screenshot("2_connected");

  // Configration, a new SSID, Save.
  clickAt(main, 432, 268);
  const std::string config = window("Access Point Configuration Setting");
  ASSERT_FALSE(config.empty()) << "Configration did not open the configuration dialog";
  x(kittest::words("windowfocus --sync " + config));
  clickAt(config, 196, 56);
  x(kittest::words("key ctrl+a BackSpace"));
  x(kittest::words("type --delay 30 Lobby-E2E"));
  pause(300);
  screenshot("3_configuration");
  clickAt(config, 399, 163);  // Save
  pause(3000);
  screenshot("4_saved");
  EXPECT_TRUE(window("Access Point Configuration Setting", 500).empty()) << "the dialog stayed open";

  // snmpget reads the new SSID from exactly one of the five: the one in the fifth row.
  platform::snmp::Mib mib;
  mib.load(KIT_SOURCE_DIR "/snmp/AT76C510.mib");
  const std::string oid = mib.translate("operESSID") + ".0";
  int changed = 0;
  for (int i = 2; i <= 6; ++i) {
    const std::string out = apsim::testing::runCapture(
        kittest::words("snmpget -v1 -c public -r 3 -t 1 -On 127.0.0." + std::to_string(i) + ":" +
                       std::to_string(port) + " " + oid));
    if (out.find("\"Lobby-E2E\"") != std::string::npos) ++changed;
  }
  EXPECT_EQ(changed, 1);

  // The dialog searches again after the save: the five are listed once more.
  QImage again = waitForList("5_found_again");
  ASSERT_FALSE(again.isNull());
  for (int row = 0; row < 6; ++row) {
    const int top = oy + kFirstRowTop + row * kRowHeight;
    EXPECT_EQ(darkInk(again, ox + 14, top + 2, ox + 90, top + kRowHeight - 2), row < 5) << "row " << row;
  }

  // F1 opens the main dialog's help, as its Help button does.
  x(kittest::words("windowfocus --sync " + main));
  x(kittest::words("key F1"));
  EXPECT_FALSE(window("^Access Point Manager$", 5000).empty()) << "F1 did not open the main dialog's help";
  screenshot("6_help");

  // Cancel ends the program.
  clickAt(main, 448, 424);
  EXPECT_TRUE(endsWithin(snmp, 5000)) << "Cancel did not end the program";
}

}  // namespace
