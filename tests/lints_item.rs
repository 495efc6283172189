//! Lint levels written on a projected item or variant reach the code generated for it: an item
//! that allows a lint which its own names fire builds warning-free, and one that denies or
//! forbids the lints which the generated code allows for itself builds as well.
#![deny(warnings)]

use core::marker::PhantomData;
use core::pin::pin;

/// Items whose names break the naming lints, each with the allowance beside it.
pub mod names {
    use kelvane::kelvane;

    /// Fields named after markup.
    #[kelvane(project = PropsProjection, project_replace = PropsOwned)]
    #[allow(non_snake_case)]
    #[derive(Debug)]
    pub struct Props {
        /// The pinned field.
        #[pin]
        pub Html: u8,
        /// The unpinned field.
        pub Body: u8,
    }

    /// The expectation is fulfilled by the item's own field and leaves none unfulfilled behind.
    #[kelvane(project_replace)]
    #[expect(non_snake_case, reason = "markup")]
    #[derive(Debug)]
    pub struct Expected {
        /// The pinned field.
        #[pin]
        pub Html: u8,
    }

    /// A level written before the attribute, through `cfg_attr`, and with a raw name.
    #[cfg_attr(all(), allow(non_snake_case))]
    #[kelvane(project_ref = BeforeReference)]
    #[derive(Debug)]
    pub struct Before {
        /// The pinned field.
        #[pin]
        pub Html: u8,
    }

    /// A level written after the attribute, through nested `cfg_attr`s.
    #[kelvane(project = AfterProjection)]
    #[cfg_attr(all(), cfg_attr(all(), r#allow(non_snake_case)))]
    #[derive(Debug)]
    pub struct After {
        /// The pinned field.
        #[pin]
        pub Html: u8,
    }

    /// Levels on the whole enum and on single variants.
    #[kelvane(project = TagProjection, project_ref = TagReference, project_replace = TagOwned)]
    #[allow(non_camel_case_types)]
    #[derive(Debug)]
    pub enum Tag {
        /// A variant named after markup.
        div(#[pin] u8),
        /// A variant with a field named after markup.
        #[allow(non_snake_case)]
        Span {
            /// The pinned field.
            #[pin]
            Style: u8,
        },
    }

    /// Levels on single variants only.
    #[kelvane(project = NodeProjection)]
    #[derive(Debug)]
    pub enum Node {
        /// A variant named after markup.
        #[expect(non_camel_case_types)]
        p(#[pin] u8),
        /// A variant without a pinned field.
        Text(u8),
    }
}

/// Allowances written on single fields, for lints that look at a field's type: `rustc`'s
/// `unused_qualifications`, denied for the module, and clippy's `vec_box`, which the workspace's
/// clippy run denies. A field's stricter levels stay on the field itself.
pub mod fields {
    #![deny(unused_qualifications)]

    use core::marker::PhantomData;

    use kelvane::kelvane;

    /// Each field allows what its type fires.
    #[kelvane(project_replace)]
    #[derive(Debug)]
    pub struct Qualified {
        /// The pinned field.
        #[allow(unused_qualifications)]
        #[pin]
        pub pinned: core::marker::PhantomData<u8>,
        /// The unpinned field.
        #[allow(clippy::vec_box)]
        pub boxed: Vec<Box<u8>>,
        /// A field that denies lints which the projection types allow for their own fields.
        #[deny(dead_code, clippy::missing_docs_in_private_items, clippy::mut_mut)]
        pub plain: PhantomData<u8>,
    }

    /// The same on the fields of a variant.
    #[kelvane(project = ChoiceProjection, project_ref = ChoiceReference, project_replace = ChoiceOwned)]
    #[derive(Debug)]
    pub enum Choice {
        /// A variant with allowances on its fields.
        Qualified(
            #[allow(unused_qualifications)]
            #[pin]
            core::marker::PhantomData<u8>,
            #[allow(clippy::vec_box)] Vec<Box<u8>>,
        ),
    }
}

/// Items that deny or forbid the lints that the generated code allows for itself, and are not
/// projected: every generated method and projection type is dead code.
mod strict {
    use kelvane::kelvane;

    #[kelvane(project_replace)]
    #[forbid(
        dead_code,
        unused_qualifications,
        clippy::mut_mut,
        clippy::ref_option_ref
    )]
    #[derive(Debug)]
    pub(crate) struct Forbidden<'a> {
        #[pin]
        pub(crate) pinned: u8,
        pub(crate) counter: &'a mut u8,
        pub(crate) label: Option<&'a str>,
    }

    #[kelvane(project = DeniedProjection, project_ref = DeniedReference, project_replace = DeniedOwned)]
    #[deny(
        dead_code,
        unused_qualifications,
        clippy::mut_mut,
        clippy::ref_option_ref
    )]
    #[derive(Debug)]
    pub(crate) enum Denied<'a> {
        Counting {
            #[pin]
            pinned: u8,
            counter: &'a mut u8,
            label: Option<&'a str>,
        },
    }
}

#[test]
fn items_with_lint_levels_project() {
    use names::{After, Before, Expected, Node, Props, Tag};

    let mut props = pin!(Props { Html: 1, Body: 2 });
    let names::PropsProjection { Html, Body } = props.as_mut().project();
    assert_eq!((*Html, *Body), (1, 2));
    let names::PropsOwned { Body, .. } = props.as_mut().project_replace(Props { Html: 3, Body: 4 });
    assert_eq!(Body, 2);

    let mut expected = pin!(Expected { Html: 5 });
    assert_eq!(*expected.as_ref().project_ref().Html, 5);
    let old = expected.as_mut().project_replace(Expected { Html: 6 });
    assert_eq!(old.Html, PhantomData);
    let before = pin!(Before { Html: 7 });
    let names::BeforeReference { Html } = before.as_ref().project_ref();
    assert_eq!(*Html, 7);
    let mut after = pin!(After { Html: 8 });
    assert_eq!(*after.as_mut().project().Html, 8);

    let mut tag = pin!(Tag::Span { Style: 9 });
    let names::TagReference::Span { Style } = tag.as_ref().project_ref() else {
        unreachable!("the tag is a `Span`");
    };
    assert_eq!(*Style, 9);
    let names::TagOwned::Span { .. } = tag.as_mut().project_replace(Tag::div(10)) else {
        unreachable!("the tag was a `Span`");
    };
    let names::TagProjection::div(div) = tag.as_mut().project() else {
        unreachable!("the tag is a `div`");
    };
    assert_eq!(*div, 10);
    let mut node = pin!(Node::p(11));
    assert!(matches!(
        node.as_mut().project(),
        names::NodeProjection::p(_)
    ));

    let mut qualified = pin!(fields::Qualified {
        pinned: PhantomData,
        boxed: vec![Box::new(15)],
        plain: PhantomData,
    });
    assert_eq!(*qualified.as_mut().project().boxed[0], 15);
    let old = qualified.as_mut().project_replace(fields::Qualified {
        pinned: PhantomData,
        boxed: Vec::new(),
        plain: PhantomData,
    });
    assert_eq!(*old.boxed[0], 15);
    let mut choice = pin!(fields::Choice::Qualified(PhantomData, vec![Box::new(16)]));
    let fields::ChoiceReference::Qualified(_, boxed) = choice.as_ref().project_ref();
    assert_eq!(*boxed[0], 16);
    let fields::ChoiceProjection::Qualified(_, boxed) = choice.as_mut().project();
    boxed.clear();
    let fields::ChoiceOwned::Qualified(_, boxed) = choice
        .as_mut()
        .project_replace(fields::Choice::Qualified(PhantomData, Vec::new()));
    assert!(boxed.is_empty());

    let mut counter = 12;
    let forbidden = strict::Forbidden {
        pinned: 13,
        counter: &mut counter,
        label: None,
    };
    assert_eq!(
        (forbidden.pinned, *forbidden.counter, forbidden.label),
        (13, 12, None)
    );
    let strict::Denied::Counting {
        pinned,
        counter,
        label,
    } = strict::Denied::Counting {
        pinned: 14,
        counter: &mut counter,
        label: Some("denied"),
    };
    assert_eq!((pinned, *counter, label), (14, 12, Some("denied")));
}
