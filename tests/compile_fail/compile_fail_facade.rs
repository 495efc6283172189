//! Compile-fail cases of a crate that reaches kelvane only through a facade: the cases under
//! `tests/crate_path/facade_user/ui`, built against that crate, whose one dependency is the
//! facade.
//!
//! As in the main suite, trybuild builds the cases against the crate that `CARGO_MANIFEST_DIR`
//! names, with that crate's dependencies, and prints their paths relative to it; this binary
//! names the facade's user, so that no case can name kelvane directly.

use std::env;
use std::path::Path;

#[test]
fn facade_user() {
    let user = Path::new(env!("CARGO_MANIFEST_DIR")).join("../crate_path/facade_user");
    env::set_var("CARGO_MANIFEST_DIR", &user);
    env::set_current_dir(&user).expect("the facade's user is a directory");
    trybuild::TestCases::new().compile_fail("ui/*.rs");
}
