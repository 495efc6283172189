//! A library that builds its own macros on kelvane and re-exports it, so that the crates using
//! them need no dependency on kelvane.
#![no_std]

#[doc(hidden)]
pub mod __private {
    pub use kelvane;
}

/// A struct or enum with pin projections; the arguments of `#[kelvane(...)]` come first, in
/// brackets.
#[macro_export]
macro_rules! projected {
    ([$($args:tt)*] $($item:tt)*) => {
        #[$crate::__private::kelvane::kelvane(crate = $crate::__private::kelvane, $($args)*)]
        $($item)*
    };
}

/// The drop routine of a type declared with `projected!([PinnedDrop] ...)`: an
/// `impl PinnedDrop for T` block.
#[macro_export]
macro_rules! pinned_drop {
    ($($item:tt)*) => {
        #[$crate::__private::kelvane::pinned_drop(crate = $crate::__private::kelvane)]
        $($item)*
    };
}
