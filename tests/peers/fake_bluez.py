#!/usr/bin/python3
"""A stand-in for BlueZ on a private D-Bus bus, for the BlueZ back end's tests.

It owns org.bluez, offers one adapter (hci0) and, once discovery starts, one smart trainer
with the Fitness Machine, Cycling Power and Heart Rate services. After a connect it exports
the trainer's GATT objects, then marks its services resolved; subscribed characteristics
play recorded notification bytes. The Fitness Machine Control Point answers as a machine
does (indications must be on; Request Control before commands) unless told to refuse.

Every method call that changes something is appended to the journal file, one line each,
so the test can check the order of calls. A file named "ready" appears beside the journal
once the bus name is owned.

With --silent-control the control point takes writes but never answers them; with
--split-bike-data each Indoor Bike Data record goes out as two notifications, the speed
last ("More Data" set on the first).

Usage: fake_bluez.py --address BUS_ADDRESS --journal FILE [--refuse-control]
                    [--connect-delay SECONDS] [--silent-control] [--split-bike-data]
"""

import argparse
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BLUEZ = "org.bluez"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
SERVICE = "org.bluez.GattService1"
CHARACTERISTIC = "org.bluez.GattCharacteristic1"
BASE = "-0000-1000-8000-00805f9b34fb"

ADAPTER_PATH = "/org/bluez/hci0"
TRAINER_ADDRESS = "AA:BB:CC:DD:EE:01"
TRAINER_PATH = ADAPTER_PATH + "/dev_AA_BB_CC_DD_EE_01"


def uuid(short):
    return "0000" + short + BASE


# Recorded notifications, played in a loop, one every 100 ms.
RECORDED = {
    # Indoor Bike Data: speed, cadence, power (25 km/h, 90 rpm, 200 W), then 30 km/h, 92 rpm.
    "2ad2": [[0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8, 0x00],
             [0x44, 0x00, 0xB8, 0x0B, 0xB8, 0x00, 0xC8, 0x00]],
    # Cycling Power Measurement with crank data: 200 W.
    "2a63": [[0x20, 0x00, 0xC8, 0x00, 0x0A, 0x00, 0x00, 0x04],
             [0x20, 0x00, 0xC8, 0x00, 0x0B, 0x00, 0xAA, 0x06]],
    # Heart Rate Measurement, 8-bit: 142 bpm.
    "2a37": [[0x00, 0x8E]],
}
# The same Indoor Bike Data record in two notifications: cadence and power, then the speed.
SPLIT_BIKE_DATA = [[0x45, 0x00, 0xB4, 0x00, 0xC8, 0x00], [0x00, 0x00, 0xC4, 0x09]]
# The trainer's resistance range: -100 .. 2000 in steps of 5.
RESISTANCE_RANGE = [0x9C, 0xFF, 0xD0, 0x07, 0x05, 0x00]

GATT = [
    ("service0001", "1826", [("char0002", "2ad2", ["notify"]),
                             ("char0004", "2ad6", ["read"]),
                             ("char0006", "2ad9", ["write", "indicate"])]),
    ("service0010", "1818", [("char0011", "2a63", ["notify"])]),
    ("service0020", "180d", [("char0021", "2a37", ["notify"])]),
]


class Journal:
    def __init__(self, path):
        self.path = path

    def write(self, line):
        with open(self.path, "a", encoding="utf-8") as out:
            out.write(line + "\n")


class Object(dbus.service.Object):
    """An exported object with properties on one interface."""

    def __init__(self, bus, path, interface, properties):
        super().__init__(bus, path)
        self.path = path
        self.interface = interface
        self.props = properties

    def managed(self):
        return {self.interface: self.props}

    def set(self, changes):
        self.props.update(changes)
        self.PropertiesChanged(self.interface, dbus.Dictionary(changes, signature="sv"),
                               dbus.Array([], signature="s"))

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.props, signature="sv")

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Root(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/")
        self.objects = {}

    def add(self, obj):
        self.objects[obj.path] = obj
        self.InterfacesAdded(dbus.ObjectPath(obj.path), obj.managed())

    def remove(self, obj):
        if self.objects.pop(obj.path, None) is not None:
            self.InterfacesRemoved(dbus.ObjectPath(obj.path), [obj.interface])
            obj.remove_from_connection()

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return {dbus.ObjectPath(p): o.managed() for p, o in self.objects.items()}

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class Characteristic(Object):
    def __init__(self, bus, path, service_path, short, flags, trainer):
        super().__init__(bus, path, CHARACTERISTIC, {
            "UUID": dbus.String(uuid(short)),
            "Service": dbus.ObjectPath(service_path),
            "Flags": dbus.Array(flags, signature="s"),
            "Notifying": dbus.Boolean(False),
            "Value": dbus.Array([], signature="y"),
        })
        self.short = short
        self.trainer = trainer
        self.timer = None
        self.played = 0

    def value(self, data):
        self.set({"Value": dbus.Array([dbus.Byte(b) for b in data], signature="y")})

    def play(self):
        packets = RECORDED[self.short]
        if self.short == "2ad2" and self.trainer.split_bike_data:
            packets = SPLIT_BIKE_DATA
        self.value(packets[self.played % len(packets)])
        self.played += 1
        return True

    @dbus.service.method(CHARACTERISTIC, in_signature="a{sv}", out_signature="ay")
    def ReadValue(self, options):
        self.trainer.journal.write("ReadValue " + self.short)
        if self.short == "2ad6":
            return dbus.Array([dbus.Byte(b) for b in RESISTANCE_RANGE], signature="y")
        packets = RECORDED.get(self.short, [[]])
        return dbus.Array([dbus.Byte(b) for b in packets[0]], signature="y")

    @dbus.service.method(CHARACTERISTIC, in_signature="aya{sv}")
    def WriteValue(self, value, options):
        data = bytes(value)
        self.trainer.journal.write("WriteValue " + self.short + " " + data.hex())
        if self.short != "2ad9":
            raise dbus.exceptions.DBusException("Not writable", name="org.bluez.Error.NotPermitted")
        if not self.props["Notifying"]:
            raise dbus.exceptions.DBusException("CCC descriptor improperly configured",
                                                name="org.bluez.Error.Failed")
        GLib.idle_add(self.answer, data)

    def answer(self, data):
        if self.trainer.silent_control:
            return False
        op = data[0] if data else 0
        if op == 0x00:
            self.trainer.controlled = not self.trainer.refuse
            result = 0x01 if self.trainer.controlled else 0x05
        elif op == 0x04:
            result = 0x01 if self.trainer.controlled and len(data) == 3 else 0x05
        else:
            result = 0x02
        self.value([0x80, op, result])
        return False

    @dbus.service.method(CHARACTERISTIC)
    def StartNotify(self):
        self.trainer.journal.write("StartNotify " + self.short)
        if self.props["Notifying"]:
            return
        self.set({"Notifying": dbus.Boolean(True)})
        if self.short in RECORDED:
            self.timer = GLib.timeout_add(100, self.play)

    @dbus.service.method(CHARACTERISTIC)
    def StopNotify(self):
        self.trainer.journal.write("StopNotify " + self.short)
        self.stop()
        self.set({"Notifying": dbus.Boolean(False)})

    def stop(self):
        if self.timer is not None:
            GLib.source_remove(self.timer)
            self.timer = None


class Trainer(Object):
    def __init__(self, bus, root, journal, refuse, connect_delay):
        super().__init__(bus, TRAINER_PATH, DEVICE, {
            "Address": dbus.String(TRAINER_ADDRESS),
            "Name": dbus.String("Fake Trainer"),
            "Alias": dbus.String("Fake Trainer"),
            "RSSI": dbus.Int16(-48),
            "UUIDs": dbus.Array([uuid("1826"), uuid("1818"), uuid("180d")], signature="s"),
            "Connected": dbus.Boolean(False),
            "ServicesResolved": dbus.Boolean(False),
            "Adapter": dbus.ObjectPath(ADAPTER_PATH),
        })
        self.bus = bus
        self.root = root
        self.journal = journal
        self.refuse = refuse
        self.connect_delay = connect_delay
        self.controlled = False
        self.silent_control = False
        self.split_bike_data = False
        self.gatt = []

    @dbus.service.method(DEVICE, async_callbacks=("reply", "error"))
    def Connect(self, reply, error):
        self.journal.write("Connect")
        if self.connect_delay <= 0:
            self.connect()
            reply()
            return

        def later():
            self.connect()
            reply()
            return False
        # A real link takes seconds to come up.
        GLib.timeout_add(int(self.connect_delay * 1000), later)

    def connect(self):
        if self.props["Connected"]:
            return
        self.set({"Connected": dbus.Boolean(True)})
        for service_name, short, characteristics in GATT:
            service_path = TRAINER_PATH + "/" + service_name
            service = Object(self.bus, service_path, SERVICE, {
                "UUID": dbus.String(uuid(short)),
                "Device": dbus.ObjectPath(TRAINER_PATH),
                "Primary": dbus.Boolean(True),
            })
            self.root.add(service)
            self.gatt.append(service)
            for char_name, char_short, flags in characteristics:
                char = Characteristic(self.bus, service_path + "/" + char_name, service_path,
                                      char_short, flags, self)
                self.root.add(char)
                self.gatt.append(char)
        self.set({"ServicesResolved": dbus.Boolean(True)})

    @dbus.service.method(DEVICE)
    def Disconnect(self):
        self.journal.write("Disconnect")
        self.drop()

    def drop(self):
        if not self.props["Connected"]:
            return
        self.controlled = False
        self.set({"ServicesResolved": dbus.Boolean(False)})
        for obj in reversed(self.gatt):
            if isinstance(obj, Characteristic):
                obj.stop()
            self.root.remove(obj)
        self.gatt = []
        self.set({"Connected": dbus.Boolean(False)})


class Adapter(Object):
    def __init__(self, bus, root, trainer, journal):
        super().__init__(bus, ADAPTER_PATH, ADAPTER, {
            "Address": dbus.String("00:11:22:33:44:55"),
            "Powered": dbus.Boolean(True),
            "Discovering": dbus.Boolean(False),
        })
        self.root = root
        self.trainer = trainer
        self.journal = journal
        self.filter = []

    @dbus.service.method(ADAPTER, in_signature="a{sv}")
    def SetDiscoveryFilter(self, properties):
        self.filter = [str(u).lower() for u in properties.get("UUIDs", [])]
        self.journal.write("SetDiscoveryFilter " + ",".join(self.filter))

    @dbus.service.method(ADAPTER)
    def StartDiscovery(self):
        self.journal.write("StartDiscovery")
        self.set({"Discovering": dbus.Boolean(True)})
        advertised = [str(u) for u in self.trainer.props["UUIDs"]]
        if (not self.filter or any(u in advertised for u in self.filter)) \
                and TRAINER_PATH not in self.root.objects:
            self.root.add(self.trainer)

    @dbus.service.method(ADAPTER)
    def StopDiscovery(self):
        self.journal.write("StopDiscovery")
        self.set({"Discovering": dbus.Boolean(False)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--refuse-control", action="store_true")
    parser.add_argument("--connect-delay", type=float, default=0.0)
    parser.add_argument("--silent-control", action="store_true")
    parser.add_argument("--split-bike-data", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    journal = Journal(args.journal)
    root = Root(bus)
    trainer = Trainer(bus, root, journal, args.refuse_control, args.connect_delay)
    trainer.silent_control = args.silent_control
    trainer.split_bike_data = args.split_bike_data
    root.add(Adapter(bus, root, trainer, journal))
    name = dbus.service.BusName(BLUEZ, bus)
    with open(os.path.join(os.path.dirname(args.journal), "ready"), "w", encoding="utf-8"):
        pass
    loop = GLib.MainLoop()
    # A test that dies leaves no peer behind: the bus going away ends the loop.
    bus.call_on_disconnection(lambda _: loop.quit())
    GLib.timeout_add_seconds(120, loop.quit)
    loop.run()
    del name
    return 0


if __name__ == "__main__":
    sys.exit(main())
