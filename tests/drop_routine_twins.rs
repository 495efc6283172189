//! Each drop routine behaves as the same body in a method `fn routine(self: Pin<&mut Self>)` of a
//! twin type without kelvane, which its own `Drop` impl calls: the shapes below are those whose
//! meaning depends on the tokens as written, on where `self` and `Self` stand, and on what
//! macros do with them.
// The shapes are the users' own, which these lints would flag.
#![allow(break_with_label_and_loop)]
#![allow(
    clippy::match_single_binding,
    clippy::items_after_statements,
    clippy::needless_pub_self,
    clippy::blocks_in_conditions,
    clippy::diverging_sub_expression
)]

use std::fmt::Write as _;
use std::mem::size_of;
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[path = "support/twins.rs"]
#[macro_use]
mod twins;

use twins::{compare, panic_message, record};

/// Which arm its tokens take.
macro_rules! which {
    (self) => {
        "the receiver"
    };
    (Self) => {
        "the self type"
    };
    ($($other:tt)*) => {
        "another arm"
    };
}

/// The name of a type, as a `Self` handed to an `ident` fragment.
macro_rules! name_of {
    ($name:ident) => {
        stringify!($name)
    };
}

/// `Self::NAME`, written outside of every body.
macro_rules! own_name {
    () => {
        Self::NAME
    };
}

/// `$name` read inside the impl of a type of the macro's own.
macro_rules! inside_impl {
    ($name:expr) => {{
        struct Inner;
        impl Inner {
            const NAME: &'static str = "inner";
            fn name() -> &'static str {
                $name
            }
        }
        Inner::name()
    }};
}

/// Records a message as a logging macro does, the format string and its arguments as given.
macro_rules! logged {
    ($($format:tt)*) => {
        record(format!($($format)*))
    };
}

/// Records each field expression as a structured logger does: its tokens as the key.
macro_rules! fields {
    ($($field:expr),* $(,)?) => {
        $(record(format!("{}={:?}", stringify!($field), $field));)*
    };
}

/// Emits its items.
macro_rules! items {
    ($($item:item)*) => {
        $($item)*
    };
}

/// Declares the function it is given and calls it with `$value`.
macro_rules! with_fn {
    ($function:item; $name:ident($value:expr)) => {{
        $function
        $name($value)
    }};
}

/// What a glob import brings into a routine: a type named like the pinned one.
mod shadowing {
    pub struct Subject;
}

twins! {
    token_text {
        subject: { struct Subject { value: u8, state: u8 } },
        make: Subject { value: 1, state: 2 },
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            record(stringify!(self.value + Self::default_value()));
            record(stringify!(*this.state, Self { value: 1 }));
            record(panic_message(|| assert!(self.value == 0)));
            record(panic_message(|| assert_eq!(self.state, 0, "{}", stringify!(self))));
            fields!(self.value, self.state);
            // What `dbg!` prints goes to stderr, through `stringify!` as above.
            record(format!("{}", dbg!(self.value + 1)));
        }
    }

    literal_arms {
        subject: { struct Subject<T> { value: T } },
        make: Subject { value: 'x' },
        impl [T] Subject<T>,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            record(which!(self));
            record(which!(Self));
            record(which!(self.value));
            record(name_of!(Self));
        }
    }

    self_in_macro_tokens_of_a_nested_impl {
        subject: { struct Subject { value: u16 } },
        make: Subject { value: 3 },
        impl [] Subject,
        items: {
            impl Subject {
                const NAME: &'static str = "subject";
            }
        },
        fn routine(self: Pin<&mut Self>) {
            record(inside_impl!(Self::NAME));
            record(own_name!());
            items! {
                struct Local;
                impl Local {
                    const NAME: &'static str = "local";
                    fn name() -> &'static str {
                        Self::NAME
                    }
                }
            }
            record(Local::name());
        }
    }

    blocks_in_operand_position {
        subject: { struct Subject { value: u8 } },
        make: Subject { value: 10 },
        impl [] Subject,
        items: {
            impl Subject {
                const K: u8 = 1;
            }
        },
        fn routine(self: Pin<&mut Self>) {
            let matched = match {
                struct S;
                impl S {
                    const K: u8 = 3;
                    fn k() -> u8 {
                        Self::K
                    }
                }
                S::k() + self.value
            } {
                n => n,
            };
            let broken = 'l: {
                break 'l {
                    struct R;
                    impl R {
                        const K: u8 = 4;
                        fn k() -> u8 {
                            Self::K
                        }
                    }
                    R::k() + Self::K
                };
            };
            record(format!("{matched} {broken}"));
        }
    }

    captures_in_format_strings {
        subject: { struct Subject { value: u8 } },
        make: Subject { value: 4 },
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            let __self = "mine";
            record(format!("{__self} {self:?}"));
            record(panic_message(|| panic!("{self:?}")));
            record(panic_message(|| assert!(self.value == 0, "{self:?}")));
            record(panic_message(|| unreachable!("{self:?} {__self}")));
            logged!("{self:?} {}", self.value);
        }
    }

    local_type_shadows_a_parameter_of_the_header {
        subject: { struct Subject<T> { value: T } },
        make: Subject { value: 7_u64 },
        impl [T] Subject<T>,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            struct T;
            record(format!("{} {}", size_of::<Self>(), size_of::<T>()));
            let _ = T;
        }
    }

    local_items_shadow_the_self_type {
        subject: { struct Subject { value: u64 } },
        make: Subject { value: 9 },
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            {
                use std::string::String as Subject;
                record(format!("{} {}", size_of::<Self>(), size_of::<Subject>()));
            }
            {
                type Subject = u8;
                record(format!("{} {}", size_of::<Self>(), size_of::<Subject>()));
            }
            {
                use crate::shadowing::*;
                record(format!("{} {}", size_of::<Self>(), size_of::<Subject>()));
            }
            record(format!("{}", self.value));
        }
    }

    module_paths_in_body_macros {
        subject: { struct Subject { value: u8 } },
        make: Subject { value: 5 },
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            items! {
                use std::fmt::{self, Write};
                pub(self) struct Local(u8);
                fn written(value: u8) -> Result<String, fmt::Error> {
                    let mut text = String::new();
                    write!(text, "{}", Local(value).0)?;
                    Ok(text)
                }
            }
            record(written(self.value).unwrap_or_default());
        }
    }

    matching_the_value_through_unsafe {
        subject: { enum Subject { A(u8), B } },
        make: Subject::A(6),
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            // SAFETY: nothing is moved out of the value, which is being dropped.
            match unsafe { self.get_unchecked_mut() } {
                Self::A(x) => {
                    *x += 1;
                    record(format!("a {x}"));
                }
                Self::B => record("b"),
            }
        }
    }

    macro_call_holding_a_function {
        subject: { struct Subject { value: u8 } },
        make: Subject { value: 8 },
        impl [] Subject,
        items: {},
        fn routine(self: Pin<&mut Self>) {
            let doubled = with_fn!(fn double(value: u8) -> u8 { value * 2 }; double(self.value));
            let mut text = String::new();
            let _ = write!(text, "{doubled} {}", stringify!(fn f(self) -> Self));
            record(text);
        }
    }
}
