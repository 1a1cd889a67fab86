#!/usr/bin/env python3
"""test_properties.py CTEST BUILD_DIR TIMEOUT

Every test ctest knows in the build tree has its time-out as a property of its own, set to TIMEOUT, and every
GoogleTest case its environment: ENVIRONMENT and ENVIRONMENT_MODIFICATION hold one variable each. A property
list that pairs names and values wrongly shows as a property named like "LANG=C.UTF-8", a missing TIMEOUT, or
a variable missing from the environment."""
import json
import subprocess
import sys

ctest, build_dir, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
listing = subprocess.run([ctest, "--show-only=json-v1", "--test-dir", build_dir],
                         check=True, capture_output=True, text=True).stdout
tests = json.loads(listing)["tests"]
faults = []
cases = 0
for test in tests:
    name = test["name"]
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    faults += [f"{name}: a property named {p}" for p in properties if "=" in p]
    if properties.get("TIMEOUT") != timeout:
        faults.append(f"{name}: TIMEOUT is {properties.get('TIMEOUT')}, not {timeout:g}")
    if any(arg.startswith("--gtest_filter=") for arg in test.get("command", [])):
        cases += 1
        if properties.get("ENVIRONMENT") != ["QT_QPA_PLATFORM=offscreen"]:
            faults.append(f"{name}: ENVIRONMENT is {properties.get('ENVIRONMENT')}")
        if properties.get("ENVIRONMENT_MODIFICATION") != ["LANG=set:C.UTF-8"]:
            faults.append(f"{name}: ENVIRONMENT_MODIFICATION is {properties.get('ENVIRONMENT_MODIFICATION')}")
if cases == 0:
    faults.append(f"no GoogleTest case among the {len(tests)} tests")
if faults:
    print(f"{len(faults)} faults in the tests' properties, among them:", *faults[:20], sep="\n  ")
    sys.exit(1)
print(f"{len(tests)} tests, {cases} GoogleTest cases: each with TIMEOUT {timeout:g} and its environment")
