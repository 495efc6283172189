//! The shared shapes in an edition 2015 crate, which names its dependencies with `extern crate`.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

extern crate core;
extern crate kelvane;

#[path = "../../../support/shapes.rs"]
pub mod shapes;

// The runtime crate under the path that `crate_path` gives in `crate = ...`.
use kelvane as runtime;

#[path = "../../../support/crate_path.rs"]
pub mod crate_path;

#[test]
fn every_shape_projects() {
    shapes::exercise();
}

#[test]
fn crate_path_items_project() {
    crate_path::exercise();
}

// A drop routine against its twin, in the edition where `dyn` and `async` are names.
#[cfg(test)]
#[path = "../../../support/twins.rs"]
#[macro_use]
mod twins;

#[cfg(test)]
use kelvane::{kelvane, pinned_drop};
#[cfg(test)]
use std::pin::Pin;
#[cfg(test)]
use twins::{compare, record};

#[cfg(test)]
twins! {
    names_that_later_editions_reserve {
        subject: { struct Subject { value: u8 } },
        make: Subject { value: 6 },
        impl [] Subject,
        items: {
            impl Subject {
                const MASK: u8 = 16;
            }
        },
        fn routine(self: Pin<&mut Self>) {
            let dyn = self.value;
            let async = 1;
            let masked = (dyn | Self::MASK, async | Self::MASK);
            struct Local;
            impl Local {
                const MASK: u8 = 1;
                fn mask() -> u8 {
                    Self::MASK
                }
            }
            let or = dyn | Local::mask();
            record(format!("{:?} {}", masked, or));
            record(format!("{}", async | Local::mask()));
            struct Later;
            impl Later {
                const MASK: u8 = 2;
                fn mask() -> u8 {
                    Self::MASK
                }
            }
            record(format!("{}", Later::mask()));
        }
    }
}
