//! Compile-fail cases: each directory under `tests/ui` holds the misuses of one concern,
//! with the expected diagnostics in the `.stderr` file beside each case.
//!
//! The cases are the runtime crate's, at the workspace root. trybuild finds them from the
//! current directory, builds them against the crate that `CARGO_MANIFEST_DIR` names and
//! prints their paths relative to it, so both name the root before the first case runs.

use std::path::Path;
use std::sync::Once;
use std::{env, fs};

fn compile_fail(concern: &str) {
    static AT_ROOT: Once = Once::new();
    AT_ROOT.call_once(|| {
        let root = Path::new(env!("CARGO_MANIFEST_DIR")).ancestors().nth(2);
        let root = root.expect("the workspace root");
        env::set_var("CARGO_MANIFEST_DIR", root);
        env::set_current_dir(root).expect("the workspace root is a directory");
    });
    let cases = format!("tests/ui/{concern}");
    // trybuild lets a pattern that matches nothing pass with a warning.
    let has_case = fs::read_dir(&cases)
        .into_iter()
        .flatten()
        .any(|entry| entry.is_ok_and(|entry| entry.path().extension() == Some("rs".as_ref())));
    assert!(has_case, "no case in {cases}");
    trybuild::TestCases::new().compile_fail(format!("{cases}/*.rs"));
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

#[test]
fn soundness() {
    compile_fail("soundness");
}
