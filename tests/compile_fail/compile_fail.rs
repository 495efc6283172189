//! Compile-fail cases: each directory under `tests/ui` holds the misuses of one concern,
//! with the expected diagnostics in the `.stderr` file beside each case.

fn compile_fail(concern: &str) {
    trybuild::TestCases::new().compile_fail(format!("tests/ui/{concern}/*.rs"));
}

#[test]
fn attribute() {
    compile_fail("attribute");
}

#[test]
fn args() {
    compile_fail("args");
}

#[test]
fn derive() {
    compile_fail("derive");
}

#[test]
fn misuse() {
    compile_fail("misuse");
}

#[test]
fn pinned_drop() {
    compile_fail("pinned_drop");
}

#[test]
fn diagnostics() {
    compile_fail("diagnostics");
}
